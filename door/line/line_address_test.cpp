// The TCP address of a listener or a connection.
#include "door/line/line_address.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAddress, HostAndPortOrThePortAloneOnTheLoopbackAddress) {
  struct Case {
    const char* address;
    bool ok;
    const char* host;
    const char* port;
    const char* text;
  };
  // The limits are tried from both sides: 65535 passes and 65536 fails the range check, while
  // "123456" is refused by length before it is converted. "[]:2323" fails because stripping the
  // brackets leaves no host, and "" because the loopback host is filled in but the port stays
  // empty.
  const Case cases[] = {
      {"127.0.0.1:2323", true, "127.0.0.1", "2323", "127.0.0.1:2323"},
      {"2323", true, "127.0.0.1", "2323", "127.0.0.1:2323"},
      {"bbs.example:23", true, "bbs.example", "23", "bbs.example:23"},
      {"[::1]:2323", true, "::1", "2323", "[::1]:2323"},
      {"::1:2323", true, "::1", "2323", "[::1]:2323"},
      {"localhost:65535", true, "localhost", "65535", "localhost:65535"},
      {"localhost:1", true, "localhost", "1", "localhost:1"},
      {"localhost:0", false, "", "", ""},
      {"localhost:65536", false, "", "", ""},
      {"localhost:123456", false, "", "", ""},
      {"localhost:telnet", false, "", "", ""},
      {"localhost:-23", false, "", "", ""},
      {"localhost:", false, "", "", ""},
      {":2323", false, "", "", ""},
      {"[]:2323", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string host, port;
    EXPECT_EQ(ParseLineAddress(c.address, host, port), c.ok) << c.address;
    // A refused address can still have filled both strings, "localhost" and "0" for instance, so
    // they are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.address;
    EXPECT_EQ(port, c.port) << c.address;
    // Built from the parsed parts, so "2323" gains its host here.
    EXPECT_EQ(LineAddressText(host, port), c.text) << c.address;
  }
}

}  // namespace
