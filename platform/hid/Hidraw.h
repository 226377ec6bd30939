#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The raw report descriptor of a hidraw node ("/dev/hidrawN"): from sysfs, else through the
// node's HIDIOCGRDESC ioctl. Empty when neither can be read.
std::vector<std::uint8_t> ReadHidrawReportDescriptor(const std::string& devnode, const std::string& sysfsRoot = "/sys");
