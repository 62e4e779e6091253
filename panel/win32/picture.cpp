/*
 * Turns PNG resources into premultiplied 32-bit bitmaps and blends them onto a device context.
 * loadPicture chooses the resource drawn for a suitable DPI and passes it to loadPngResource,
 * which finds the bytes, decodes them through WIC, resamples them if the size differs and has
 * pictureFromPixels copy them into a DIB section. A failure at any of these steps gives an empty
 * Picture, which draw refuses with false, so callers need no error handling of their own.
 */
#include "panel/win32/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

namespace kiv::panel::win32 {

namespace {

struct PictureInfo {
    PixelSize design;
    // pictureResourceName uses an index into kDrawnDpis here, so reordering one list without the
    // other would load pictures of the wrong resolution.
    const wchar_t* names[3];  // one per drawn DPI, in the order of kDrawnDpis
};

// In the order of PanelPicture.
constexpr PictureInfo kPictureInfo[] = {
    {{389, 32}, {L"TITLEBAR_96", L"TITLEBAR_144", L"TITLEBAR_192"}},
    {{194, 25}, {L"TITLE_96", L"TITLE_144", L"TITLE_192"}},
    {{27, 26}, {L"CLOSE_96", L"CLOSE_144", L"CLOSE_192"}},
    {{32, 32}, {L"SWITCHON_96", L"SWITCHON_144", L"SWITCHON_192"}},
    {{32, 32}, {L"SWITCHOFF_96", L"SWITCHOFF_144", L"SWITCHOFF_192"}},
    {{20, 20}, {L"HELP_96", L"HELP_144", L"HELP_192"}},
    {{20, 20}, {L"HELPGREY_96", L"HELPGREY_144", L"HELPGREY_192"}},
    {{175, 40}, {L"RESETUP_96", L"RESETUP_144", L"RESETUP_192"}},
    {{175, 40}, {L"RESETDOWN_96", L"RESETDOWN_144", L"RESETDOWN_192"}},
    {{175, 40}, {L"RESETGREY_96", L"RESETGREY_144", L"RESETGREY_192"}},
    {{1224, 235}, {L"POPUPBACK_96", L"POPUPBACK_144", L"POPUPBACK_192"}},
    {{27, 27}, {L"POPUPCLOSE_96", L"POPUPCLOSE_144", L"POPUPCLOSE_192"}},
};
// Catches a row or an enumerator added on one side only. It compares counts, not order: two
// swapped rows would still compile.
static_assert(std::size(kPictureInfo) == kPanelPictures.size());

// No picture of the panel comes near this; a larger one is not ours.
constexpr UINT kMaxSide = 8192;

const PictureInfo& infoOf(PanelPicture picture) {
    return kPictureInfo[static_cast<std::size_t>(picture)];
}

// Holds COM on this thread for the decoding, when the thread has not set it up itself.
class ComScope {
  public:
    ComScope() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // Each successful CoInitializeEx, S_FALSE for an already initialised thread included,
        // needs one CoUninitialize. RPC_E_CHANGED_MODE is a failure and took no reference, so it
        // must not be balanced.
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // RPC_E_CHANGED_MODE: the thread is in the multi-threaded apartment, where WIC works as well.
    bool usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

// A COM interface pointer released at the end of its scope.
template <typename T>
class ComRef {
  public:
    ComRef() noexcept = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p_) p_->Release();
    }
    T* operator->() const noexcept { return p_; }
    T* get() const noexcept { return p_; }
    // Hands out the raw slot without releasing what it holds, so use it only on an empty ComRef.
    T** put() noexcept { return &p_; }
    void** putVoid() noexcept { return reinterpret_cast<void**>(&p_); }

  private:
    T* p_ = nullptr;
};

// The premultiplied BGRA pixels of a PNG held in memory, decoded by WIC.
bool decodePng(const void* data, DWORD size, PixelImage& out) noexcept {
    // Declared before the interface pointers so that it is destroyed after them: they must be
    // released while COM is still initialised.
    ComScope com;
    if (!com.usable()) return false;
    ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.putVoid())))
        return false;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    // WIC only reads the buffer, but takes it as writable.
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatPng,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return false;
    UINT width = 0, height = 0;
    // The limit also keeps the sizes below within UINT: 8192 x 8192 pixels of 4 bytes make
    // 268,435,456 bytes.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    // The allocation can throw, and this function is noexcept: running out of memory has to become
    // a plain false.
    try {
        out.size = {static_cast<int>(width), static_cast<int>(height)};
        out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (...) {
        return false;
    }
    // Rows are packed without gaps, so the stride is width * 4: a picture 389 pixels wide has rows
    // of 1556 bytes.
    return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.pixels.size() * 4),
                                           reinterpret_cast<BYTE*>(out.pixels.data())));
}

// A top-down 32-bit DIB section holding the pixels.
unique_hbitmap toBitmap(const PixelImage& image) noexcept {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.size.width;
    // A negative height makes the bitmap top-down, the row order of PixelImage. With a positive
    // one the picture would stand on its head.
    info.bmiHeader.biHeight = -image.size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    unique_hbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    // One copy is enough because 32-bit DIB rows have no padding. The pixel count must match the
    // size exactly, which pictureFromPixels checks before calling.
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(image.pixels[0]));
    return bitmap;
}

}  // namespace

PixelSize designSize(PanelPicture picture) {
    return infoOf(picture).design;
}

PixelSize pictureSize(PanelPicture picture, unsigned dpi) {
    return scaleToDpi(designSize(picture), dpi);
}

// Gives nullptr for a DPI that is not in kDrawnDpis; arbitrary DPIs go through sourceDpiFor first,
// as in loadPicture.
const wchar_t* pictureResourceName(PanelPicture picture, unsigned drawnDpi) {
    for (std::size_t i = 0; i < std::size(kDrawnDpis); ++i)
        if (kDrawnDpis[i] == drawnDpi) return infoOf(picture).names[i];
    return nullptr;
}

Picture::Picture(unique_hbitmap bitmap, PixelSize size) noexcept : bitmap_(std::move(bitmap)), size_(size) {}

bool Picture::draw(HDC dc, int x, int y) const noexcept {
    return draw(dc, RECT{x, y, x + size_.width, y + size_.height});
}

bool Picture::draw(HDC dc, const RECT& dest) const noexcept {
    if (!bitmap_ || !dc) return false;
    unique_hdc memory(CreateCompatibleDC(dc));
    if (!memory) return false;
    HGDIOBJ previous = SelectObject(memory.get(), bitmap_.get());
    if (!previous) return false;
    // The constant alpha of 255 leaves the per-pixel alpha alone. AC_SRC_ALPHA expects
    // premultiplied colours, which is why the decoder converts to PBGRA.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL drawn = GdiAlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                               memory.get(), 0, 0, size_.width, size_.height, blend);
    // The bitmap has to leave the memory DC before that is deleted; while selected it could be
    // neither selected into another DC nor deleted.
    SelectObject(memory.get(), previous);
    return drawn != FALSE;
}

Picture pictureFromPixels(const PixelImage& image) noexcept {
    if (image.size.width <= 0 || image.size.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.size.width) * image.size.height)
        return {};
    unique_hbitmap bitmap = toBitmap(image);
    if (!bitmap) return {};
    return Picture(std::move(bitmap), image.size);
}

Picture loadPngResource(HMODULE module, const wchar_t* type, const wchar_t* name, PixelSize size) noexcept {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    DWORD bytes = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    // The locked bytes belong to the loaded module, so nothing is freed here.
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || bytes == 0) return {};
    PixelImage image;
    if (!decodePng(data, bytes, image)) return {};
    // An empty size keeps the PNG's own. For a 20 x 20 picture at 144 DPI the caller passes 30 x
    // 30, and a PNG already of that size skips the resampling.
    if (size.width > 0 && size.height > 0 && size != image.size) {
        try {
            image = resamplePremultiplied(image.pixels, image.size, size);
        } catch (...) {
            return {};
        }
    }
    return pictureFromPixels(image);
}

Picture loadPicture(HMODULE module, PanelPicture picture, unsigned dpi) noexcept {
    const wchar_t* name = pictureResourceName(picture, sourceDpiFor(dpi));
    if (!name) return {};
    return loadPngResource(module, kPictureResourceType, name, pictureSize(picture, dpi));
}

}  // namespace kiv::panel::win32
