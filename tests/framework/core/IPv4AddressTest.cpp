// The one accepted address text, and the texts other readers would take as
// a different address than a plain decimal reading.
#include "framework/core/IPv4Address.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// Every text other than four dot-separated decimals from 0 to 255 must give an empty optional.
// That includes leading zeros, hex, signs, blanks, empty fields and the three-part form.
// "99999999999" must be rejected rather than wrap around.
TEST(IPv4Address, ParsesOnlyPlainDottedDecimal) {
  struct Case {
    const char* text;
    std::optional<TIPv4> expected;
  };
  const Case cases[] = {
      {"10.1.1.1", 0x0A010101},   {"0.0.0.0", 0},           {"255.255.255.255", 0xFFFFFFFF},
      {"10.1.1.0255", {}},        {"010.1.1.1", {}},        {"0x0a.1.1.1", {}},
      {"10.1.257", {}},           {"10.1.1.256", {}},       {"10.1.1.", {}},
      {".10.1.1.1", {}},          {"10..1.1", {}},          {"1.2.3.4.5", {}},
      {" 10.1.1.1", {}},          {"10.1.1.1 ", {}},        {"", {}},
      {"+1.1.1.1", {}},           {"1.1.1.-1", {}},         {"99999999999.1.1.1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDottedDecimal(c.text), c.expected) << '"' << c.text << '"';
  // 0x0A0101AD is read most significant byte first: 0x0A=10, 1, 1, 0xAD=173.
  EXPECT_EQ(DottedDecimal(0x0A0101AD), "10.1.1.173");
}

TEST(IPv4Address, NumberFormsAreNeverNames) {
  // Whole-number and short forms such as "167837953" and "10.1.257" count as numeric, so they are
  // never accepted as names.
  for (const char* text : {"10.1.1.0255", "0x0a.1.1.0x08", "10.1.257", "167837953", "0XA.1"}) {
    EXPECT_TRUE(LooksLikeNumericAddress(text)) << text;
    EXPECT_FALSE(IsHostName(text)) << text;
  }
  for (const char* text : {"modem", "modem.example", "a-b.c1", "10.1.1.x"}) EXPECT_TRUE(IsHostName(text)) << text;
  for (const char* text : {"-modem", "modem-", "a..b", "a b", "a_b", ""}) EXPECT_FALSE(IsHostName(text)) << text;
  // A single label of 64 characters is not a host name.
  EXPECT_FALSE(IsHostName(std::string(64, 'a')));
}

TEST(IPv4Address, DeviceAddressesAndComparison) {
  EXPECT_TRUE(IsUnicastDeviceAddress(*ParseDottedDecimal("10.1.1.1")));
  // The zero-prefixed 0.x.x.x range, the multicast range 224 to 239 and broadcast are all refused
  // as device addresses.
  for (const char* text : {"0.0.0.0", "0.1.2.3", "224.0.0.1", "239.255.255.250", "255.255.255.255"})
    EXPECT_FALSE(IsUnicastDeviceAddress(*ParseDottedDecimal(text))) << text;
  EXPECT_TRUE(SameAddress("10.1.1.1", "10.1.1.1"));
  // A leading zero makes the texts differ even where a lenient numeric reading would agree.
  EXPECT_FALSE(SameAddress("10.1.1.1", "10.1.1.01"));
  EXPECT_FALSE(SameAddress("10.1.1.1", "10.1.1.2"));
}

}  // namespace
}  // namespace fw
