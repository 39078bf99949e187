/*
 * Converts replays between the file form, a plain header followed by a zlib stream, and a flat
 * image with the body inflated, and indexes the records of that image. ReadVqRepFile checks the
 * header, inflates the body and passes the result to CheckVqRepImage, which walks all records
 * before it gives out an index. A layout table per form supplies offsets and sizes, so one code
 * path serves normal and match replays.
 */
#include "session/vqrep_file.h"

#include <zlib.h>

#include <cstring>

#include "platform/bytes.h"

namespace {

// Marks a field that a form lacks, as the match layout has no game id; it must not be used as an
// offset.
constexpr size_t kNone = static_cast<size_t>(-1);

// The entries are positional: both tables must follow the member order of VqRepLayout.
constexpr VqRepLayout kNormalLayout = {
    VqRepHeader::kSize,       VqRepHeader::kCodeName,   VqRepHeader::kCodeNameSize, VqRepHeader::kGameId,
    VqRepHeader::kMajor,      VqRepHeader::kMinor,      VqRepHeader::kCount,        VqRepHeader::kLastTime,
    VqRepHeader::kMarked,     VqRepHeader::kBodyLength, VqRepHeader::kUserId,       VqRepHeader::kChair,
    VqRepHeader::kStartDate,  VqRepHeader::kStartTime,  VqRepHeader::kEndDate,      VqRepHeader::kEndTime,
    VqRepGameRecord::kSize,   VqRepGameRecord::kChairCount, VqRepPlayerRecord::kSize,
};

constexpr VqRepLayout kMatchLayout = {
    VqRepMatchHeader::kSize,      VqRepMatchHeader::kCodeName,   VqRepMatchHeader::kCodeNameSize, kNone,
    VqRepMatchHeader::kMajor,     VqRepMatchHeader::kMinor,      VqRepMatchHeader::kCount,
    VqRepMatchHeader::kLastTime,  VqRepMatchHeader::kMarked,     VqRepMatchHeader::kBodyLength,
    VqRepMatchHeader::kUserId,    VqRepMatchHeader::kChair,      VqRepMatchHeader::kStartDate,
    VqRepMatchHeader::kStartTime, VqRepMatchHeader::kEndDate,    VqRepMatchHeader::kEndTime,
    VqRepMatchRecord::kSize,      VqRepMatchRecord::kCount,      VqRepMatchPlayerRecord::kSize,
};

// Neither reader checks bounds, so callers must first prove that at + 4 lies within the image.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return platform::GetLe32(b.data() + at); }
int32_t I32(const std::vector<uint8_t>& b, size_t at) { return platform::GetLeI32(b.data() + at); }

// Inflates exactly length bytes from the stream, which must end there with no
// byte left over: a cut stream, a damaged one and one that decodes to more
// or less than stated are all refused.
bool InflateExactly(const uint8_t* in, size_t n, size_t length, uint8_t* out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(length);
  // One call suffices because the output buffer has the full stated length; a longer stream runs
  // out of room and does not reach Z_STREAM_END. The other two tests catch a short result and
  // trailing input.
  const int rc = inflate(&z, Z_FINISH);
  const bool ok = rc == Z_STREAM_END && z.total_out == length && z.avail_in == 0;
  inflateEnd(&z);
  return ok;
}

}  // namespace

const VqRepLayout& VqRepLayoutOf(VqRepForm form) { return form == VqRepForm::kMatch ? kMatchLayout : kNormalLayout; }

std::string VqRepErrorText(VqRepError error) {
  switch (error) {
    case VqRepError::kNone: return {};
    case VqRepError::kForeignGame: return "游戏类型不符，请选择本游戏的Replay";
    case VqRepError::kShortHeader: return "录像文件不完整，无法播放。";
    default: return "录像文件已损坏，无法播放。";
  }
}

// Does no bounds check: offset should come from a VqRepIndex built for this same image. At offset
// 100 the time is read at 100, the type at 104 and the length at 108.
VqRepEvent VqRepEventAt(const std::vector<uint8_t>& image, size_t offset) {
  VqRepEvent e;
  e.time = U32(image, offset);
  e.type = I32(image, offset + 4);
  e.length = U32(image, offset + 8);
  e.payload = offset + kVqRepRecordHead;
  return e;
}

VqRepError CheckVqRepImage(VqRepForm form, const std::vector<uint8_t>& image, VqRepIndex* index) {
  const VqRepLayout& l = VqRepLayoutOf(form);
  const size_t size = image.size();
  if (size < l.header) return VqRepError::kShortHeader;
  // The size test above must come first, or this subtraction could wrap.
  if (U32(image, l.bodyLength) != size - l.header) return VqRepError::kBadBodyLength;
  if (size < l.header + l.gameRecord) return VqRepError::kBadBodyLength;
  const int32_t players = I32(image, l.header + l.countField);
  if (players < 1 || players > kMaxSeats) return VqRepError::kBadPlayers;
  // The records start at a place that depends on the player count, so the count is range-checked
  // before it is used here.
  const size_t bodyStart = l.BodyStart(players);
  if (size < bodyStart) return VqRepError::kBadBodyLength;
  const int32_t chair = I32(image, l.chair);
  if (chair < 0 || chair >= players) return VqRepError::kBadPlayers;

  const int32_t marked = I32(image, l.marked);
  // -1 means that no record is marked; other values are offsets from the start of the image, and
  // the record's head and payload must fit there. Each subtraction follows the comparison that
  // keeps it from wrapping.
  if (marked != -1) {
    const auto m = static_cast<size_t>(static_cast<uint32_t>(marked));
    if (marked < 0 || m < bodyStart || m > size || size - m < kVqRepRecordHead ||
        U32(image, m + 8) > size - m - kVqRepRecordHead) {
      return VqRepError::kBadMarked;
    }
  }

  const uint32_t count = U32(image, l.count);
  // Every record takes at least its head, so no true count exceeds this.
  if (count > (size - bodyStart) / kVqRepRecordHead) return VqRepError::kBadRecords;
  VqRepIndex found;
  found.players = players;
  found.bodyStart = bodyStart;
  found.records.reserve(count);
  for (size_t at = bodyStart; at < size;) {
    if (size - at < kVqRepRecordHead) return VqRepError::kBadRecords;
    const uint32_t length = U32(image, at + 8);
    // Comparing with the bytes left, rather than adding length to at, avoids overflow. Each step
    // advances by at least a head, so the walk ends.
    if (length > size - at - kVqRepRecordHead) return VqRepError::kBadRecords;
    // The marked record is stepped over but neither indexed nor counted: three records with one of
    // them marked need a count of 2.
    if (marked == -1 || at != static_cast<size_t>(marked)) {
      if (found.records.size() == count) return VqRepError::kBadRecords;
      found.records.push_back(static_cast<uint32_t>(at));
    }
    at += kVqRepRecordHead + length;
  }
  if (found.records.size() != count) return VqRepError::kBadRecords;
  // Written only on success, so a failed check leaves the caller's index as it was.
  if (index) *index = std::move(found);
  return VqRepError::kNone;
}

VqRepError ReadVqRepFile(VqRepForm form, const uint8_t* file, size_t size, const std::string& codeName,
                         std::vector<uint8_t>* image, VqRepIndex* index) {
  image->clear();
  const VqRepLayout& l = VqRepLayoutOf(form);
  if (!file || size < l.header) return VqRepError::kShortHeader;
  const auto* name = reinterpret_cast<const char*>(file + l.codeName);
  // A name that fills its field has no NUL, so the read is bounded by the field size.
  if (std::string(name, strnlen(name, l.codeNameSize)) != codeName) return VqRepError::kForeignGame;
  const uint32_t body = platform::GetLe32(file + l.bodyLength);
  // The header states the inflated length. It is bounded before the buffer is allocated, with room
  // for a game record and one player as the minimum.
  if (body < l.gameRecord + l.playerRecord || body > kVqRepMaxBody) return VqRepError::kBadBodyLength;

  std::vector<uint8_t> bytes(l.header + body);
  std::memcpy(bytes.data(), file, l.header);
  if (!InflateExactly(file + l.header, size - l.header, body, bytes.data() + l.header)) return VqRepError::kBadBody;
  const VqRepError e = CheckVqRepImage(form, bytes, index);
  // The image stays empty on failure, since it was cleared at the start and is filled only here.
  if (e == VqRepError::kNone) *image = std::move(bytes);
  return e;
}

// Packs the body but does not check the image: the header is copied as it is, so its body length
// must already match for ReadVqRepFile to accept the result.
std::vector<uint8_t> MakeVqRepFile(VqRepForm form, const std::vector<uint8_t>& image) {
  const VqRepLayout& l = VqRepLayoutOf(form);
  if (image.size() < l.header) return {};
  const size_t body = image.size() - l.header;
  // Starts as the worst-case capacity; compress replaces it with the size used, to which the file
  // is then cut.
  uLongf packed = compressBound(static_cast<uLong>(body));
  std::vector<uint8_t> file(l.header + packed);
  std::memcpy(file.data(), image.data(), l.header);
  if (compress(file.data() + l.header, &packed, image.data() + l.header, static_cast<uLong>(body)) != Z_OK) return {};
  file.resize(l.header + packed);
  return file;
}
