/*
 * Turns a picture file into 0xAARRGGBB pixels by letting the OLE loader decode it and GDI draw it.
 * loadOlePicture reads the whole file into a memory stream, gets an IPicture from it, settles a
 * size in pixels, then has render draw the picture on black and, if it reports transparency, again
 * on white. Comparing the two drawings yields an alpha of either 0 or 255. streamOf and render
 * free their handles before they raise, while the IPicture belongs to loadOlePicture, which
 * releases it on success and failure alike.
 */
#include "backends/win32/OlePictureLoader.h"

#include "platform/runtime/Failure.h"
#include "platform/utf16/Utf16.h"

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

constexpr long kHimetricPerInch = 2540;

// The whole file in a stream the loader can read.
IStream* streamOf(const std::wstring& path, LONG& size) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) raise(kFileNotFound);
    LARGE_INTEGER length{};
    HGLOBAL memory = nullptr;
    bool read = false;
    // The loader takes the size as a signed 32-bit LONG, hence the upper bound. An empty or
    // oversized file leaves `read` false and ends as kInvalidPicture, not kFileNotFound.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart < 0x7FFFFFFF) {
        size = static_cast<LONG>(length.QuadPart);
        memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
        if (void* bytes = memory ? GlobalLock(memory) : nullptr) {
            DWORD done = 0;
            read = ReadFile(file, bytes, static_cast<DWORD>(size), &done, nullptr) &&
                   done == static_cast<DWORD>(size);
            GlobalUnlock(memory);
        }
    }
    CloseHandle(file);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last release; it is freed here
    // only when no stream was made.
    if (!read || FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        if (memory) GlobalFree(memory);
        raise(kInvalidPicture);
    }
    return stream;
}

// Renders the picture onto a 32-bit surface filled with `background`; pixels 0x00RRGGBB.
std::vector<uint32_t> render(IPicture* picture, int width, int height, uint32_t background) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), background);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !surface) {
        if (surface) DeleteObject(surface);
        if (dc) DeleteDC(dc);
        raise(kInvalidPicture);
    }
    HGDIOBJ previous = SelectObject(dc, surface);
    auto* target = static_cast<uint32_t*>(bits);
    std::copy(pixels.begin(), pixels.end(), target);
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    IPicture_get_Width(picture, &himetricWidth);
    IPicture_get_Height(picture, &himetricHeight);
    // Himetric y runs upwards, so the source starts at the full height and takes a negative
    // extent; otherwise the picture would come out upside down.
    HRESULT hr = IPicture_Render(picture, dc, 0, 0, width, height, 0, himetricHeight, himetricWidth,
                                 -himetricHeight, nullptr);
    // GDI may queue drawing calls; the flush makes them land in the surface before its memory is
    // read directly.
    GdiFlush();
    std::copy(target, target + pixels.size(), pixels.begin());
    SelectObject(dc, previous);
    DeleteObject(surface);
    DeleteDC(dc);
    if (FAILED(hr)) raise(kInvalidPicture);
    for (auto& pixel : pixels)
        pixel &= 0x00FFFFFF;
    return pixels;
}

// Prefers the bitmap's own pixel counts, which do not depend on the screen. Other picture types
// fall back to the himetric size, converted with the screen's resolution: 1323 units at 96 pixels
// per inch give 1323 * 96 / 2540 = 50 pixels. A size of 0 is left for the caller to reject.
void sizeInPixels(IPicture* picture, int& width, int& height) {
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    BITMAP bitmap{};
    if (SUCCEEDED(IPicture_get_Type(picture, &type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(IPicture_get_Handle(picture, &handle)) &&
        GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof(bitmap), &bitmap)) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
        return;
    }
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    IPicture_get_Width(picture, &himetricWidth);
    IPicture_get_Height(picture, &himetricHeight);
    HDC screen = GetDC(nullptr);
    width = MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), kHimetricPerInch);
    height = MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), kHimetricPerInch);
    ReleaseDC(nullptr, screen);
}

} // namespace

PictureRef loadOlePicture(const std::string& fileName) {
    std::wstring path = toUtf16(fileName);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) raise(kFileNotFound);
    LONG size = 0;
    IStream* stream = streamOf(path, size);
    IPicture* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    IStream_Release(stream);
    if (FAILED(hr) || !picture) raise(kInvalidPicture);

    try {
        int width = 0;
        int height = 0;
        sizeInPixels(picture, width, height);
        if (width <= 0 || height <= 0) raise(kInvalidPicture);
        // Rendered on black and on white: a pixel that differs is one the picture leaves transparent.
        std::vector<uint32_t> onBlack = render(picture, width, height, 0x00000000);
        DWORD attributes = 0;
        IPicture_get_Attributes(picture, &attributes);
        std::vector<uint32_t> onWhite;
        if (attributes & PICTURE_TRANSPARENT) onWhite = render(picture, width, height, 0x00FFFFFF);
        for (size_t i = 0; i < onBlack.size(); ++i) {
            // Without a white rendering each pixel becomes opaque. With one, a red pixel is
            // 0x00FF0000 both times and ends as 0xFFFF0000, while an untouched one is 0x00000000
            // and 0x00FFFFFF and ends as 0.
            bool transparent = !onWhite.empty() && onWhite[i] != onBlack[i];
            onBlack[i] = transparent ? 0x00000000 : (onBlack[i] | 0xFF000000);
        }
        IPicture_Release(picture);
        return std::make_shared<Picture>(fileName, width, height, std::move(onBlack));
    } catch (...) {
        IPicture_Release(picture);
        throw;
    }
}

} // namespace platform
