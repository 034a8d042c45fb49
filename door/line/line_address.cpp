// Reading a line's TCP address.
#include "door/line/line_address.h"

namespace {

constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

bool ParseLineAddress(const std::string& address, std::string& host, std::string& port) {
  // Splitting at the last colon lets an unbracketed IPv6 host keep its own: "::1:2323" gives "::1"
  // and "2323".
  const size_t colon = address.rfind(':');
  host = colon == std::string::npos ? kLoopback : address.substr(0, colon);
  port = colon == std::string::npos ? address : address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // With at most five characters, all digits, std::stol below cannot throw.
  if (host.empty() || port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const long number = std::stol(port);
  return number >= 1 && number <= 65535;
}

std::string LineAddressText(const std::string& host, const std::string& port) {
  // Parsing strips the brackets, so a colon in the host brings them back.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + port;
}
