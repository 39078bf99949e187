// Where the game platform is installed and small shared conversions: the
// platform settings file, the machine id, wealth titles and skin colours.
#pragma once

#include <cstdint>
#include <string>

// The platform settings file (section SYSTEM): under the writable folder,
// where the desktop's system folder once held it.
std::string GetPlatformIniPath();

// Removes leading and trailing spaces in place; returns the text.
std::string& TrimSpaces(std::string& text);

// The machine id (at most 31 characters, never empty): the hex text of the
// Ethernet addresses, else the stored UniqueID, else a new random one that is
// stored for the next start. out gets the text and a NUL (32 bytes).
void GetMachineId(char out[32]);
std::string GetMachineId();

// ExePath of the settings file; empty when absent.
std::string GetPlatformExePath();
// Its folder with a trailing '/'; empty without ExePath.
std::string GetPlatformDir();
std::string GetAdvertDomainFile();

// Plays a sound of the program's own resources. The program carries no sound
// resources yet, so nothing plays: 0.
int PlaySoundResource(int resourceId, uint32_t flags);

// The title of an amount of silver (GBK).
std::string GetWealthTitle(int64_t amount);
void GetWealthTitle(int64_t amount, char* out, size_t size);

// "r g b" in decimal into a COLORREF (r + g * 256 + b * 65536); empty: def.
uint32_t ParseRgb(const std::string& text, uint32_t def);

std::string IntToString(int n);
