#include "database/PostgresAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The address read back, or "error: ..." when it is refused.
std::string read(const std::string& text) {
    PostgresAddress address;
    std::string error;
    if (!PostgresAddress::parse(text, address, error))
        return "error: " + error;
    return address.user + "|" + address.host + "|" + std::to_string(address.port) + "|" + address.database;
}
bool refused(const std::string& text, const std::string& because) {
    const std::string result = read(text);
    return result.rfind("error: ", 0) == 0 && result.find(because) != std::string::npos;
}
} // namespace

TEST(PostgresAddress, GoodFormsAreReadAndTheRestRefusedWithTheirReason) {
    EXPECT_EQ(read("postgresql://pn@db.city.example:6543/network"), "pn|db.city.example|6543|network");
    EXPECT_EQ(read("postgres://10.0.0.5/管网"), "|10.0.0.5|5432|管网");
    EXPECT_EQ(read("postgresql://gis%40city@[::1]:5433/pipes"), "gis@city|::1|5433|pipes");
    PostgresAddress v6;
    std::string error;
    ASSERT_TRUE(PostgresAddress::parse("postgresql://pn@[::1]/pipes", v6, error));
    EXPECT_EQ(v6.text(), "postgresql://pn@[::1]:5432/pipes");

    // The password belongs in the password file, never in pipe.xml.
    EXPECT_TRUE(refused("postgresql://pn:secret@host/db", "PGPASSFILE"));
    EXPECT_TRUE(refused("postgresql://pn:@host/db", "password"));
    for (const char* port : {"0", "65536", "54x", "-1", "99999999"})
        EXPECT_TRUE(refused(std::string("postgresql://pn@host:") + port + "/db", "port")) << port;
    EXPECT_TRUE(refused("postgresql://pn@host:5432", "no database"));
    EXPECT_TRUE(refused("postgresql://pn@host/", "no database"));
    EXPECT_TRUE(refused("postgresql://pn@/db", "no host"));
    EXPECT_TRUE(refused("postgresql://host/db?sslmode=disable", "parameters"));
    EXPECT_TRUE(PostgresAddress::names("postgres://"));
    EXPECT_FALSE(PostgresAddress::names("管网.mdb"));
    EXPECT_TRUE(refused("管网.mdb", "not a postgresql"));
}
