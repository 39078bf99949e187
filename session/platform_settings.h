// Where the game platform is installed and small shared conversions: the
// platform settings file, the machine id, wealth titles and skin colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Flags of PlaySoundResource, as the desktop's sound call takes them.
inline constexpr uint32_t kSoundAsync = 0x1;      // return at once; without it the call waits for the end
inline constexpr uint32_t kSoundNoDefault = 0x2;
inline constexpr uint32_t kSoundMemory = 0x4;
inline constexpr uint32_t kSoundLoop = 0x8;       // not played: the program's sounds are short notices
inline constexpr uint32_t kSoundNoStop = 0x10;    // fail instead of cutting a sound that still plays

// Plays the numbered sound of the program's resources: the entry "#<id>" of
// the program's sound packs (skins/gamesound.obr beside the program unless
// SetSoundResourcePacks chose others). One such sound plays at a time: a new
// one ends the last. 1 when it plays (or played, without kSoundAsync), 0 when
// there is no such sound, no audio device, a loop, or kSoundNoStop while one
// still plays.
int PlaySoundResource(int resourceId, uint32_t flags);
// The packs PlaySoundResource searches, in order (UTF-8 paths); an empty list
// brings back the default.
void SetSoundResourcePacks(const std::vector<std::string>& packs);
// Ends the sound that plays and lets the audio device go (program end).
void StopSoundResources();

// The title of an amount of silver (GBK).
std::string GetWealthTitle(int64_t amount);
void GetWealthTitle(int64_t amount, char* out, size_t size);

// "r g b" in decimal into a COLORREF (r + g * 256 + b * 65536); empty: def.
uint32_t ParseRgb(const std::string& text, uint32_t def);

std::string IntToString(int n);
