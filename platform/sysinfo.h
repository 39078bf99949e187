// Machine data: hardware addresses of the wired adapters and kernel random bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

using MacAddress = std::array<uint8_t, 6>;

// The wired Ethernet adapters' addresses, sorted by interface name; loopback,
// all-zero and wireless adapters are skipped. nullopt when the list cannot be
// read. root is the folder of the network interfaces (tests pass a copy).
std::optional<std::vector<MacAddress>> EthernetAddresses(const char* root = "/sys/class/net");

// Fills n bytes from the kernel's generator; false when it cannot.
bool RandomBytes(void* out, size_t n);

}  // namespace platform
