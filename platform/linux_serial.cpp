// Temporary stand-in until the serial port lands.
#include "platform/linux_serial.h"
namespace vtx {
std::string SerialDeviceFromEnvironment(char) { return ""; }
}
