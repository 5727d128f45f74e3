#pragma once

// The program's own pictures, each read from the application's resources by its id the first
// time it is asked for and then handed out as the same object for the rest of the run. An
// accessor returns nil while its resource is missing, and asks again at the next call.

#include "platform/ui/Picture.h"

#include <functional>

namespace shell {

// One cached picture. The loader is the application's resources unless a test gives another.
class PictureSlot {
public:
    using Loader = std::function<platform::PictureRef(int resourceId)>;

    explicit PictureSlot(int resourceId, Loader loader = {});

    platform::PictureRef get();
    int resourceId() const { return m_resourceId; }
    // Empties the slot (the program's final clean-up).
    void release() { m_picture = nullptr; }

private:
    int m_resourceId;
    Loader m_loader;
    platform::PictureRef m_picture;
};

// Empties every slot, so the pictures are freed before the platform goes away.
void releaseAllPictures();

} // namespace shell

// The accessors, named as the pictures.
platform::PictureRef iconback();           // 181, the program icon
platform::PictureRef BkupButtonIcon();     // 184
platform::PictureRef CopyButtonIcon();     // 185
platform::PictureRef EjectButtonIcon();    // 186
platform::PictureRef mask4all();           // 187, the one mask of all toolbar icons
platform::PictureRef PlaylistButtonIcon(); // 188
platform::PictureRef RefreshButtonIcon();  // 189
platform::PictureRef SettingButtonIcon();  // 190
platform::PictureRef iconbackMask();       // 191
platform::PictureRef AddButtonIcon();      // 192
platform::PictureRef close_16_mask();      // 193
platform::PictureRef close_16();           // 195, the clear-search picture

// Paints the program icon through its mask at the top-left corner of `g`, at the picture's own
// size or scaled to `size` pixels square. The icon picture is shared by every window that paints
// it, so the mask drawn into it here is the mask all of them see.
void paintProgramIcon(platform::Graphics& g, int size = 0);
