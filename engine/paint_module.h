// PaintModule (id 1003): the image cache by resource key, image-reference
// refresh and the frame-rate meter; GdiPaintModule: the painter that
// composes render packets in three ARGB buffers and shows them through a
// presenter (the engine's window, or a headless buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/block_pool.h"
#include "engine/game_module.h"
#include "engine/image_record.h"
#include "engine/painter.h"
#include "engine/painter_packet.h"
#include "engine/resource_key.h"

class ImageRef;
class ResourceModule;

// Error report of an unsupported screen depth (to MODULE_ERROR).
inline constexpr int32_t ERROR_SCREEN_DEPTH = 1006;

class PaintModule : public Module {
 public:
  PaintModule();
  ~PaintModule() override;

  // Reads the screen depth and finds the resource module; false without it.
  bool Init() override;
  // Frees every cached picture and the record pool.
  bool Release() override;
  // Handles the queued messages, then takes one frame-rate sample.
  int Run() override;
  int GetModuleID() override { return MODULE_PAINT; }
  const char* GetModuleName() override { return "PaintModule"; }
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;
  int GetMaxQueue() override { return 999999; }
  double GetFrameRate() const { return frameRate_.Get(); }

  virtual void SetSize(int width, int height) = 0;
  virtual void Present(RenderPacket* packet) = 0;
  virtual void DrawRenderItem(const DrawItem& item, ImageRef* image) = 0;

  // The descriptor of frame `frame` of picture `name` (".imge" is appended);
  // all zero when no resource holds it.
  ImageInfo* GetImageInfo(ImageInfo* out, const char* name, int frame);
  // The cached record of a full name (suffix included), loaded on a miss.
  ImageRecord* GetImage(const char* fullName);
  // 1 when the picture is cached afterwards.
  virtual int LoadImage(const ResourceKey& key) = 0;
  int LoadImageByName(const char* fullName);
  // Caches a deep copy of the descriptor's record under name + ".imge".
  void AddImageCopy(const char* name, const ImageInfo& info);
  virtual BlitResult BlitImage(const ImageInfo& info, int x, int y, int width, int height,
                               double angle) = 0;
  virtual uint32_t Fill(uint32_t colorref) = 0;
  virtual void GetBufferInfo(SurfaceInfo* out) = 0;
  int GetWidth() const { return viewWidth_; }
  int GetHeight() const { return viewHeight_; }
  // 1 decoded (an undecodable picture of a known format gives an empty
  // record), 0 for an extension that names no picture format.
  int DecodeImage(const uint8_t* data, size_t size, uint32_t extensionHash, ImageRecord* out);
  // The container's pixel byte count; 0 for no data, a bad container or a
  // colour-table container (refused).
  uint32_t DecodePps(const uint8_t* data, size_t size, ImageRecord* out);
  virtual void CopyImage(ImageRecord* target, const ImageRecord* source) = 0;
  uint32_t GetImageSerial() const { return serialCounter_; }
  // Stores the record (its buffers pass to the cache) under key with the next
  // serial; a key already cached keeps its entry and the record is freed.
  void AddImage(const ResourceKey& key, const ImageRecord& record);
  void UnloadImage(const char* name);
  // 1 when it loaded the picture again (at most one look per second per reference).
  int RefreshImageRef(ImageRef* ref);
  virtual void FreeImage(ImageRecord* record) = 0;

  size_t GetCachedCount() const { return cache_.size(); }
  int GetScreenDepth() const { return screenDepth_; }

 protected:
  // Bits per pixel of the screen the pictures go to.
  virtual int ReadScreenDepth() { return 32; }

  int screenDepth_ = 32;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  ResourceModule* resources_ = nullptr;
  FrameRateMeter frameRate_;
  int32_t cameraX_ = 0;
  int32_t cameraY_ = 0;
  uint32_t serialCounter_ = 1;
  std::map<ResourceKey, ImageRecord*, ResourceKeyLess> cache_;
  std::unique_ptr<BlockPool> recordPool_;
};

class GdiPaintModule : public PaintModule {
 public:
  // Shows its pictures in the core's window (a headless buffer when the core
  // has none); the presenter is made at Init.
  GdiPaintModule();
  // Shows its pictures through `presenter` (not owned).
  explicit GdiPaintModule(Presenter* presenter);
  ~GdiPaintModule() override;

  bool Init() override;
  bool Release() override;
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;

  void SetSize(int width, int height) override;
  void Present(RenderPacket* packet) override;
  void DrawRenderItem(const DrawItem& item, ImageRef* image) override;
  int LoadImage(const ResourceKey& key) override;
  BlitResult BlitImage(const ImageInfo& info, int x, int y, int width, int height,
                       double angle) override;
  uint32_t Fill(uint32_t colorref) override;
  void GetBufferInfo(SurfaceInfo* out) override;
  void CopyImage(ImageRecord* target, const ImageRecord* source) override;
  void FreeImage(ImageRecord* record) override;

  void DrawSprite(const DrawItem& item, ImageRef* image);
  // Shows the composed picture; 1 when shown.
  int BltToDC(std::intptr_t device);
  BlitParams MakeBlitParams(const DrawItem& item) const;

  Painter& GetPainter() { return painter_; }
  Presenter* GetPresenter() const { return presenter_; }

 protected:
  int ReadScreenDepth() override;

 private:
  std::unique_ptr<Presenter> ownPresenter_;
  Presenter* presenter_ = nullptr;
  Painter painter_{nullptr};
};
