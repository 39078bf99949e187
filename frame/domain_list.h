// The allowed-domain list of the web view: a file of 64-byte blocks, each
// one AES-enciphered entry (a lower-case host or domain, zero-terminated).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using DomainListKey = std::array<uint8_t, 16>;

// The key the list files are made with unless a setting gives another.
DomainListKey DefaultDomainListKey();

// Reads the entries, lower-cased, in file order; a short last block is
// ignored. Returns the number of entries; 0 without a readable file.
int ReadDomainList(const std::string& path, const DomainListKey& key, std::vector<std::string>& list);

// Writes a list file (for the tools and the tests). Entries of 64 bytes or
// more cannot be stored: false, nothing written.
bool WriteDomainList(const std::string& path, const DomainListKey& key, const std::vector<std::string>& entries);
