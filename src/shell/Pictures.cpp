/*
 * Twelve file-level slots hold the pictures, and the global accessors at the end are the way to
 * them from outside. An accessor calls get() on its slot, which runs the loader only while the
 * slot is empty, so a change drawn into a returned picture shows for all its users.
 * releaseAllPictures empties the slots again; an accessor called after it would load afresh.
 */
#include "shell/Pictures.h"

#include "platform/ui/Graphics.h"

#include <utility>

namespace shell {

// An empty loader, the default argument, is replaced here because calling an empty std::function
// throws.
PictureSlot::PictureSlot(int resourceId, Loader loader)
    : m_resourceId(resourceId)
    , m_loader(loader ? std::move(loader) : Loader(&platform::ResourceFork::GetPicture))
{
}

platform::PictureRef PictureSlot::get()
{
    // Nil stands both for not loaded yet and for a failed load, so no separate flag is kept.
    if (m_picture.isNil())
        m_picture = m_loader(m_resourceId);
    return m_picture;
}

namespace {

// The cache slots, one per picture.
PictureSlot iconback_permapic(181);
PictureSlot BkupButtonIcon_permapic(184);
PictureSlot CopyButtonIcon_permapic(185);
PictureSlot EjectButtonIcon_permapic(186);
PictureSlot mask4all_permapic(187);
PictureSlot PlaylistButtonIcon_permapic(188);
PictureSlot RefreshButtonIcon_permapic(189);
PictureSlot SettingButtonIcon_permapic(190);
PictureSlot iconbackMask_permapic(191);
PictureSlot AddButtonIcon_permapic(192);
PictureSlot close_16_mask_permapic(193);
PictureSlot close_16_permapic(195);

} // namespace

void releaseAllPictures()
{
    // The list is kept by hand: a new slot must be added here too, or its picture lives on until
    // static destruction.
    for (PictureSlot* slot : {&iconback_permapic, &BkupButtonIcon_permapic, &CopyButtonIcon_permapic,
                              &EjectButtonIcon_permapic, &mask4all_permapic, &PlaylistButtonIcon_permapic,
                              &RefreshButtonIcon_permapic, &SettingButtonIcon_permapic, &iconbackMask_permapic,
                              &AddButtonIcon_permapic, &close_16_mask_permapic, &close_16_permapic})
        slot->release();
}

} // namespace shell

platform::PictureRef iconback() { return shell::iconback_permapic.get(); }
platform::PictureRef BkupButtonIcon() { return shell::BkupButtonIcon_permapic.get(); }
platform::PictureRef CopyButtonIcon() { return shell::CopyButtonIcon_permapic.get(); }
platform::PictureRef EjectButtonIcon() { return shell::EjectButtonIcon_permapic.get(); }
platform::PictureRef mask4all() { return shell::mask4all_permapic.get(); }
platform::PictureRef PlaylistButtonIcon() { return shell::PlaylistButtonIcon_permapic.get(); }
platform::PictureRef RefreshButtonIcon() { return shell::RefreshButtonIcon_permapic.get(); }
platform::PictureRef SettingButtonIcon() { return shell::SettingButtonIcon_permapic.get(); }
platform::PictureRef iconbackMask() { return shell::iconbackMask_permapic.get(); }
platform::PictureRef AddButtonIcon() { return shell::AddButtonIcon_permapic.get(); }
platform::PictureRef close_16_mask() { return shell::close_16_mask_permapic.get(); }
platform::PictureRef close_16() { return shell::close_16_permapic.get(); }

void paintProgramIcon(platform::Graphics& g, int size)
{
    platform::PictureRef icon = iconback();
    platform::PictureRef mask = iconbackMask();
    if (icon.isNil())
        return;
    // Without a mask the icon is still painted; without the icon nothing is.
    if (!mask.isNil())
        icon->Mask()->Graphics().DrawPicture(*mask, 0, 0);
    // A size of 32 scales the whole picture into a 32 by 32 square; zero or less keeps its own
    // size.
    if (size > 0)
        g.DrawPicture(*icon, 0, 0, size, size, 0, 0, icon->Width, icon->Height);
    else
        g.DrawPicture(*icon, 0, 0);
}
