/*
 * Turns resource bytes into cached picture records and render packets into frames. A lookup that
 * misses the cache goes through LoadImage, which takes the bytes from the resource module, decodes
 * them and hands the buffers to AddImage. Present brackets the drawing of a packet's items between
 * the painter's BeginPresent and EndPresent, then frees the packet. Init has to run first, since
 * it finds the resource module and makes the pool that cached records live in; Release undoes the
 * cache. Serials tie the two halves together: an image reference that is no longer current is
 * looked up again before it is drawn.
 */
#include "engine/paint_module.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "engine/engine_log.h"
#include "engine/game_core.h"
#include "engine/image_record_load.h"
#include "engine/image_ref.h"
#include "engine/painter_window.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"

namespace {

constexpr const char* kImageSuffix = ".imge";

}  // namespace

// ---- PaintModule -----------------------------------------------------------

PaintModule::PaintModule() { SetInterval(10); }

// Drops only the pointers. FreeImage is pure virtual and the derived part is gone by now, so
// Release has to free the records' buffers beforehand.
PaintModule::~PaintModule() { cache_.clear(); }

bool PaintModule::Init() {
  screenDepth_ = ReadScreenDepth();
  resources_ = dynamic_cast<ResourceModule*>(GetModule(MODULE_RESOURCE));
  if (!resources_) return false;
  recordPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(ImageRecord)), 64);
  return true;
}

bool PaintModule::Release() {
  for (auto& [key, record] : cache_) {
    // The buffers go first: the pool takes back only the block that holds the record.
    FreeImage(record);
    if (recordPool_) recordPool_->Free(record);
  }
  cache_.clear();
  if (recordPool_) recordPool_->Reset();
  recordPool_.reset();
  return true;
}

int PaintModule::Run() {
  DrainMessages();
  frameRate_.Sample(GetLastRunTime());
  return 1;
}

int PaintModule::OnMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  (void)param2;
  switch (message) {
    case MSG_PRESENT:
      Present(reinterpret_cast<RenderPacket*>(param1));
      break;
    case MSG_FREE_IMAGE: {
      auto* record = reinterpret_cast<ImageRecord*>(param1);
      if (record) {
        // The record must come from plain new. Cached records lie in recordPool_ and are given
        // back through Free instead.
        FreeImage(record);
        delete record;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

ImageInfo* PaintModule::GetImageInfo(ImageInfo* out, const char* name, int frame) {
  if (!out) return out;
  *out = ImageInfo{};
  const std::string full = std::string(name ? name : "") + kImageSuffix;
  ImageRecord* record = GetImage(full.c_str());
  if (!record) return out;
  out->serial = record->serial;
  out->record = record;
  out->width = record->width;
  out->height = record->height;
  const int frames = std::max<int>(record->frameCount, 1);
  // Wraps in both directions: with 4 frames, 5 gives 1 and -1 gives 3. A frame count of 0 was
  // raised to 1 above, so the modulo never divides by zero.
  out->frame = ((frame % frames) + frames) % frames;
  out->colorKey = IMAGE_BLEND_KEY;
  out->key = MakeResourceKey(full);
  return out;
}

ImageRecord* PaintModule::GetImage(const char* fullName) {
  const ResourceKey key = MakeResourceKey(fullName ? fullName : "");
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  if (!LoadImage(key)) return nullptr;
  // Looked up again because LoadImage reports 1 even when AddImage dropped the record for lack of
  // a pool.
  it = cache_.find(key);
  return it != cache_.end() ? it->second : nullptr;
}

int PaintModule::LoadImageByName(const char* fullName) {
  return LoadImage(MakeResourceKey(fullName ? fullName : ""));
}

void PaintModule::AddImageCopy(const char* name, const ImageInfo& info) {
  if (!info.record) return;
  ImageRecord copy;
  CopyImageRecord(info.record, &copy, true);
  AddImage(ImageKey(name ? name : ""), copy);
}

int PaintModule::DecodeImage(const uint8_t* data, size_t size, uint32_t extensionHash,
                             ImageRecord* out) {
  if (!out) return 0;
  if (extensionHash == RSHashOf(".pps")) return DecodePps(data, size, out) != 0 ? 1 : 0;
  static const char* const kPictureExtensions[] = {".gif", ".bmp", ".png", ".jpg", ".jpeg", ".ico",
                                                    ".tif", ".tga", ".mng", ".pcx", ".wbmp", ".wmf"};
  for (const char* ext : kPictureExtensions) {
    if (extensionHash != RSHashOf(ext)) continue;
    // A picture the decoder cannot read stays an empty record, which draws nothing.
    if (data && size > 0) DecodePictureRecord(data, size, ext, out);
    // Success even for an empty record, so LoadImage caches it and a broken picture is not decoded
    // again on every lookup.
    return 1;
  }
  return 0;
}

uint32_t PaintModule::DecodePps(const uint8_t* data, size_t size, ImageRecord* out) {
  if (!data || !out) return 0;
  // Decoded into a local record, so out keeps its old picture when the container is bad or
  // refused.
  ImageRecord record;
  const uint32_t bytes = DecodePpsImage(data, size, &record);
  if (bytes == 0) return 0;
  if (record.flags & IMAGE_COLOR_TABLE) {
    FreeImageRecord(&record);
    return 0;
  }
  // The old buffers go before the plain assignment below, which hands the new ones over to out.
  FreeImageRecord(out);
  *out = record;
  return bytes;
}

void PaintModule::AddImage(const ResourceKey& key, const ImageRecord& record) {
  // In both cases the caller's buffers are gone afterwards, so it must not use its record again.
  if (cache_.count(key) || !recordPool_) {
    // The cache keeps its entry; the new record's buffers would have no owner.
    ImageRecord dropped = record;
    FreeImageRecord(&dropped);
    return;
  }
  auto* block = new (recordPool_->Alloc(static_cast<uint32_t>(sizeof(ImageRecord)))) ImageRecord(record);
  // The counter starts at 1, so the first cached picture gets serial 2. RefreshImageRef ignores
  // serials 0 and 1, and the painter bakes only from 2 up.
  block->serial = ++serialCounter_;
  block->loadTime = GetLastRunTime();
  cache_.emplace(key, block);
}

void PaintModule::UnloadImage(const char* name) {
  auto it = cache_.find(ImageKey(name ? name : ""));
  if (it == cache_.end()) return;
  FreeImage(it->second);  // zero-filled: a reference still pointing here reads serial 0
  if (recordPool_) recordPool_->Free(it->second);
  cache_.erase(it);
}

int PaintModule::RefreshImageRef(ImageRef* ref) {
  if (!ref || ref->GetSerial() <= 1) return 0;
  const uint32_t now = GetLastRunTime();
  if (now - ref->LastCheckTime() < 1000) return 0;
  // Set before the lookup, so a failed load also waits: after a look at 5000, calls up to 5999
  // return at once and 6000 tries again.
  ref->SetLastCheckTime(now);
  ResourceKey key;
  ref->GetKey(&key);
  auto point = [&](ImageRecord* record) {
    ImageInfo info;
    // Starts from the reference's own descriptor, so only record and serial change and its frame
    // and size stay.
    ref->GetImageInfo(&info);
    info.record = record;
    info.serial = record->serial;
    ref->SetImageInfo(&info);
  };
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    point(it->second);
    return 0;
  }
  if (!LoadImage(key)) return 0;
  it = cache_.find(key);
  if (it == cache_.end()) return 0;
  point(it->second);
  return 1;
}

// ---- GdiPaintModule --------------------------------------------------------

GdiPaintModule::GdiPaintModule() = default;

GdiPaintModule::GdiPaintModule(Presenter* presenter) : presenter_(presenter) {
  painter_.SetPresenter(presenter);
}

GdiPaintModule::~GdiPaintModule() = default;

// Called from PaintModule::Init. The painter gets its presenter here, before any SetSize after
// Init, because sizing reads the depth and hands over the new buffer.
int GdiPaintModule::ReadScreenDepth() {
  if (!presenter_) {
    platform::Window* window = GetCore() ? GetCore()->GetWindow() : nullptr;
    if (window) {
      ownPresenter_ = std::make_unique<WindowPresenter>(window);
    } else {
      ownPresenter_ = std::make_unique<HeadlessPresenter>(32);
    }
    presenter_ = ownPresenter_.get();
    painter_.SetPresenter(presenter_);
  }
  return presenter_->GetDepth();
}

bool GdiPaintModule::Init() {
  const bool ok = PaintModule::Init();
  if (ok) WriteRunLog("GDI PaintModule Load!");
  if (GetCore()) GetCore()->SetIntProperty(PROP_PAINT_READY, 1);
  return ok;
}

bool GdiPaintModule::Release() {
  painter_.SetSize(0, 0);
  // Zeroed too, or a later SetSize with the old size could pass for unchanged and build no
  // buffers.
  viewWidth_ = viewHeight_ = 0;
  return PaintModule::Release();
}

int GdiPaintModule::OnMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  if (message == MSG_PAINT) {
    BltToDC(param1);
    return 0;
  }
  return PaintModule::OnMessage(message, param1, param2);
}

void GdiPaintModule::SetSize(int width, int height) {
  // The first call with 0 by 0 matches the initial fields; the missing background is what still
  // lets it through.
  if (width == viewWidth_ && height == viewHeight_ && painter_.Background()) return;
  viewWidth_ = std::max(width, 0);
  viewHeight_ = std::max(height, 0);
  painter_.SetSize(viewWidth_, viewHeight_);
}

// Takes over the packet: it must come from new and its rectangles from new[], and the caller may
// not touch either afterwards.
void GdiPaintModule::Present(RenderPacket* packet) {
  if (!packet) return;
  // Set before any item is drawn, since MakeBlitParams reads the camera.
  cameraX_ = packet->cameraX;
  cameraY_ = packet->cameraY;
  const int count = packet->rects ? std::max(packet->rectCount, 0) : 0;
  std::vector<BlitRect> rects(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ViewRect& r = packet->rects[i];
    rects[static_cast<size_t>(i)] = {r.left, r.top, r.right, r.bottom};
  }
  painter_.BeginPresent(rects.data(), count);
  for (int i = 0; i < count; ++i) {  // clamped in place, as the packet's owner may read them
    const BlitRect& r = rects[static_cast<size_t>(i)];
    packet->rects[i] = {r.left, r.top, r.right, r.bottom};
  }
  // List order is drawing order, later items on top. The painter may put the drawing off until
  // EndPresent, so the records used here must stay alive until it returns.
  for (DrawItem* item = packet->first; item; item = item->next) DrawRenderItem(*item, item->image);
  if (!painter_.EndPresent()) SendMessage(MODULE_ERROR, ERROR_SCREEN_DEPTH, 0, 0);
  for (DrawItem* item = packet->first; item;) {
    // Read before Free, which ends the item's life.
    DrawItem* next = item->next;
    if (packet->itemPool) packet->itemPool->Free(item);
    item = next;
  }
  delete[] packet->rects;
  delete packet;
}

void GdiPaintModule::DrawRenderItem(const DrawItem& item, ImageRef* image) {
  if (!image || !image->GetRecord()) return;
  // An outdated reference is drawn in this pass only if the refresh loaded its picture again.
  if (!image->IsCurrent() && RefreshImageRef(image) != 1) return;
  if (image->IsSkipped()) return;
  DrawSprite(item, image);
}

BlitParams GdiPaintModule::MakeBlitParams(const DrawItem& item) const {
  // The camera moves the picture by whole pixels, added after the item's
  // position is floored: a fractional sum truncated would round negative
  // and positive positions apart, and the drawing would leave the dirty
  // rectangles the object module marked by a pixel.
  const int64_t dx = int64_t{viewWidth_} / 2 - cameraX_, dy = int64_t{viewHeight_} / 2 - cameraY_;
  return GetObjectBlitParams(item.geometry, static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)));
}

void GdiPaintModule::DrawSprite(const DrawItem& item, ImageRef* image) {
  const ImageInfo& info = image->Info();
  if (!info.record) return;
  painter_.DrawSprite(MakeBlitParams(item), info, item.geometry.alpha);
}

int GdiPaintModule::LoadImage(const ResourceKey& key) {
  if (!resources_ || !resources_->Exists(key)) return 0;
  ResourceRecord* resource = resources_->GetResource(key);
  if (!resource || !resource->data) return 0;
  ImageRecord record;
  const int decoded = DecodeImage(resource->data, resource->size, resource->extensionHash, &record);
  // The bytes are not needed once decoded, whether that worked or not; the
  // entry stays indexed so that the picture can be loaded again.
  std::free(resource->data);
  resource->data = nullptr;
  // Reached for an unknown extension or a bad .pps container. Nothing is cached, so the next
  // lookup tries again.
  if (!decoded) {
    FreeImageRecord(&record);
    return 0;
  }
  record.serial = 0;
  record.framesPerRow = 1;
  // The cache owns the buffers from here on, so the local record is not freed.
  AddImage(key, record);
  return 1;
}

// Draws into the background, so the picture shows only where a later Present restores it.
BlitResult GdiPaintModule::BlitImage(const ImageInfo& info, int x, int y, int width, int height,
                                     double angle) {
  return painter_.BlitOntoBackground(info, x, y, width, height, angle);
}

// Fills the background and returns the pixel written: COLORREF 0x000000FF, red, becomes
// 0xFFFF0000.
uint32_t GdiPaintModule::Fill(uint32_t colorref) { return painter_.Fill(colorref); }

void GdiPaintModule::GetBufferInfo(SurfaceInfo* out) {
  if (out) *out = painter_.GetBufferInfo();
}

void GdiPaintModule::CopyImage(ImageRecord* target, const ImageRecord* source) {
  // CopyImageRecord takes the source first, the reverse of this method's own order.
  CopyImageRecord(source, target, true);
}

void GdiPaintModule::FreeImage(ImageRecord* record) { FreeImageRecord(record); }

int GdiPaintModule::BltToDC(std::intptr_t device) {
  (void)device;  // one window per engine: the presenter knows where to show
  // 0 as well before Init when no presenter was given.
  return presenter_ ? presenter_->Show() : 0;
}
