// VTX_GPSD's value: what gpsd's library is handed, or a message naming the
// setting that says what is wrong.
#include <gtest/gtest.h>

#include <variant>

#include "platform/gps/gpsd_address.h"
#include "platform/gps/linux_gps.h"

namespace vtx {
namespace {

// Host decides which fields count. When it is set, Host and Port are the expected parts and
// Problem is not read; when it is null, Problem must be set, as it is passed to find(), which
// takes no null pointer.
struct AddressCase {
  const char* Name;
  const char* Value;
  const char* Host;     // null: refused
  const char* Port;     // when taken
  const char* Problem;  // a part of the message, when refused
};
// googletest finds this overload by its argument's type and shows name and value in a failure, not
// raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.Name << " \"" << c.Value << "\""; }

class GpsdAddressCases : public ::testing::TestWithParam<AddressCase> {};

// The same value goes to both functions, which must agree on a taken one: the first gives the
// address, the second no problem. A refused one is judged by the second's message alone.
TEST_P(GpsdAddressCases, AreTakenApartOrRefusedWithTheSettingNamed) {
  const AddressCase& c = GetParam();
  const auto parsed = ParseGpsdAddress(c.Value);
  const std::optional<std::string> problem = GpsdAddressProblem(c.Value);
  if (c.Host) {
    // Stops the test here if the variant holds a message, since the std::get below would throw.
    // The streamed std::get<std::string> runs only on failure, when the message is there.
    ASSERT_TRUE(std::holds_alternative<GpsdAddress>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<GpsdAddress>(parsed), (GpsdAddress{c.Host, c.Port}));
    EXPECT_EQ(problem, std::nullopt);
  } else {
    ASSERT_TRUE(problem.has_value());
    // rfind from position 0 can match only at the very start, so 0 means the message opens with
    // the setting's name.
    EXPECT_EQ(problem->rfind("VTX_GPSD", 0), 0u) << *problem;
    EXPECT_NE(problem->find(c.Problem), std::string::npos) << *problem;
  }
}

// The ports 1 and 65535 are taken, 0 and 65536 refused. The digits 0000000002947 are refused
// although their value is 2947. ::1:2947 needs brackets because it can be read as a whole IPv6
// address with no port. The escape byte must come out as ? in the message.
INSTANTIATE_TEST_SUITE_P(
    All, GpsdAddressCases,
    ::testing::Values(AddressCase{"TheDefault", kDefaultGpsd, "127.0.0.1", "2947", nullptr},
                      AddressCase{"HostName", "gps-box.lab.example:2947", "gps-box.lab.example", "2947", nullptr},
                      AddressCase{"FullyQualifiedName", "localhost.:1", "localhost.", "1", nullptr},
                      AddressCase{"IPv6InBrackets", "[::1]:65535", "::1", "65535", nullptr},
                      AddressCase{"IPv6Mapped", "[::ffff:10.0.0.1]:2947", "::ffff:10.0.0.1", "2947", nullptr},
                      AddressCase{"Empty", "", nullptr, nullptr, "is empty"},
                      AddressCase{"NoPort", "localhost", nullptr, nullptr, "has no :PORT"},
                      AddressCase{"EmptyPort", "localhost:", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"PortZero", "localhost:0", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"PortTooLarge", "localhost:65536", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"PortOfManyDigits", "localhost:0000000002947", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"PortNotANumber", "localhost:gpsd", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"SignedPort", "localhost:+2947", nullptr, nullptr, "from 1 to 65535"},
                      AddressCase{"NoHost", ":2947", nullptr, nullptr, "names no host"},
                      AddressCase{"BadIPv4", "300.1.1.1:2947", nullptr, nullptr, "is no IPv4 address"},
                      AddressCase{"IPv6WithoutBrackets", "::1:2947", nullptr, nullptr, "in brackets"},
                      AddressCase{"BadIPv6", "[::g]:2947", nullptr, nullptr, "is no IPv6 address"},
                      AddressCase{"UnclosedBracket", "[::1:2947", nullptr, nullptr, "no closing ]"},
                      AddressCase{"NoPortAfterBracket", "[::1]2947", nullptr, nullptr, "no :PORT after"},
                      AddressCase{"SpaceInHost", "shared memory:2947", nullptr, nullptr, "is no host name"},
                      AddressCase{"HyphenAtLabelStart", "-gps:2947", nullptr, nullptr, "is no host name"},
                      AddressCase{"EmptyLabel", "gps..lab:2947", nullptr, nullptr, "is no host name"},
                      AddressCase{"ControlCharacter", "gps\x1b[2J:2947", nullptr, nullptr, "\"gps?[2J"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
