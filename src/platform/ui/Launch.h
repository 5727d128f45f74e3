#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens a web address in the user's web browser. Only http and https addresses with a host are
// opened: the address may come from outside (a downloaded file), and another scheme could start
// any program the desktop associates with it. Returns true when the address was handed over.
bool ShowURL(const std::string& url);

// Opens an existing file with the application the desktop assigns to it (the framework's
// FolderItem.Launch); `activate` asks for that application to come to the front, which the
// desktop does anyway where it can. Returns true when the file was handed over; false when it is
// missing, when no opener could be started, or when the desktop (xdg-mime) names no application
// for the file's type.
bool openWithDefaultApplication(const std::string& path, bool activate = true);

// Test seam: while set, addresses and files go to `handler` (which answers whether it took them)
// instead of the desktop. Pass an empty function to restore the desktop.
void setLaunchHandlerForTesting(std::function<bool(const std::string& urlOrPath)> handler);

} // namespace platform
