#pragma once

#include "platform/core/Property.h"
#include "platform/ui/Color.h"

#include <memory>
#include <string>

class QPainter;
class QImage;

namespace platform {

class Picture;

// A drawing context: what a Paint or CellBackgroundPaint event receives, and what a Picture
// hands out to draw into its pixels. Coordinates are from the context's top-left corner; drawing
// is clipped to Width x Height.
//
// ForeColor is the colour of every following fill, outline and text, as in the framework:
// set it, then draw.
class Graphics {
public:
    // Sentinel for DrawPicture's size arguments: "the picture's own size".
    static constexpr int kNaturalSize = -10000;

    // Platform internals. A context painting through a painter owned by the caller for the length
    // of a paint event (the painter's origin and clip are already those of the area)...
    Graphics(QPainter* painter, int width, int height);
    // ...or one drawing into an image (a Picture's pixels or its mask); each call opens its own
    // painter so the image can be read between draws.
    explicit Graphics(QImage* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Property<Color> ForeColor;
    Property<int> PenWidth{1};
    Property<int> PenHeight{1};
    Property<std::string> TextFont;   // empty: the system font
    Property<double> TextSize{0};     // 0: the system font's size
    Property<bool> Bold{false};
    Property<bool> Italic{false};
    Property<bool> Underline{false};
    Property<int> Width;              // read-only: assignments are ignored
    Property<int> Height;             // read-only: assignments are ignored

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    void ClearRect(int x, int y, int width, int height);
    void FillOval(int x, int y, int width, int height);
    void DrawOval(int x, int y, int width, int height);
    void FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawLine(int x1, int y1, int x2, int y2);
    void Pixel(int x, int y, const Color& color);

    // Text whose baseline starts at (x, y); a wrapWidth above 0 wraps it at word boundaries into
    // lines no wider than that.
    void DrawString(const std::string& text, int x, int y, int wrapWidth = 0);
    int StringWidth(const std::string& text) const;
    int TextHeight() const;
    int TextAscent() const;

    // Draws the picture (with its mask, where it has one) at (x, y). The destination size defaults
    // to the source size; the source area defaults to the whole picture. A nil or empty picture
    // draws nothing.
    void DrawPicture(const Picture& picture, int x, int y, int destWidth = kNaturalSize,
                     int destHeight = kNaturalSize, int sourceX = 0, int sourceY = 0,
                     int sourceWidth = kNaturalSize, int sourceHeight = kNaturalSize);

private:
    struct Target;
    std::unique_ptr<Target> m_target;
    template<class F> void paint(F&& draw) const;
};

} // namespace platform
