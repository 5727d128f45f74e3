#pragma once

#include "platform/core/Property.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphics.h"

#include <memory>

class QImage;

namespace platform {

class Picture;

using PictureRef = Ref<Picture>;

// A picture in memory: pixels the program can draw into (Graphics()) and draw elsewhere
// (Graphics::DrawPicture). Its optional mask says which pixels show when it is drawn, as a
// grey-scale picture of the same size: black shows the pixel, white hides it, greys blend.
// Held as PictureRef; the same object is shared by everyone who holds the reference.
class Picture {
public:
    // A blank picture of width x height pixels (white, no mask). Sizes below 1 become 1.
    Picture(int width, int height);
    // Platform internals: a picture holding a copy of `image`.
    explicit Picture(const QImage& image);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Read-only sizes in pixels; assignments are ignored.
    Property<int> Width;
    Property<int> Height;

    // A drawing context on the picture's own pixels. It lives as long as the picture.
    platform::Graphics& Graphics();

    // The mask, created on first use: a picture of the same size, black all over, so that
    // asking for it changes nothing until something is drawn into it.
    PictureRef Mask();
    bool hasMask() const;

    // Platform internals: the pixels as drawn, with the mask applied as transparency.
    QImage composed() const;
    const QImage& image() const;
    // `pixels` with `mask` applied as above (pixels outside the mask are hidden).
    static QImage masked(const QImage& pixels, const QImage& mask);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

namespace ResourceFork {
// The picture stored among the application's resources under `resourceId` (the Qt resource
// ":/pictures/<id>.png"); nil when there is none or it cannot be decoded. Each call loads a new
// picture object; callers that want one shared picture keep what they get.
PictureRef GetPicture(int resourceId);
}

} // namespace platform
