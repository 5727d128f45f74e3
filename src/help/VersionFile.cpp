/*
 * Reads the downloaded version file line by line and decides whether its contents can be acted on.
 * VersionThread calls readVersionFile first, then isUsable, and compares versions only for a file
 * that passed. The address test is separate, so the window can repeat it just before opening the
 * page.
 */
#include "help/VersionFile.h"

#include "platform/core/Text.h"
#include "platform/files/TextInputStream.h"

namespace help {

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case. The folding covers
// A to Z and does not depend on the locale.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

VersionFile readVersionFile(platform::TextInputStream& in)
{
    VersionFile file;
    file.version = platform::toValidUtf8(in.ReadLine());
    file.address = platform::toValidUtf8(in.ReadLine());
    // Tested before the third read, because afterwards a missing line and an empty one would both
    // be empty strings.
    if (!in.EOF()) {
        file.features = platform::toValidUtf8(in.ReadLine());
        file.hasFeatures = true;
    }
    return file;
}

bool isSafeDownloadAddress(const std::string& address)
{
    size_t hostStart = 0;
    if (startsWithIgnoringCase(address, "http://"))
        hostStart = 7;
    else if (startsWithIgnoringCase(address, "https://"))
        hostStart = 8;
    else
        return false;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and be
    // refused by the test for 0x20 and below.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    const size_t hostEnd = address.find_first_of("/?#", hostStart);
    std::string authority = address.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    // No user name or password in the address, and a host before any port.
    if (authority.find('@') != std::string::npos)
        return false;
    // Cuts off the port, so "host:80" becomes "host" and ":80" becomes empty and is refused. A
    // bracketed IPv6 host has colons of its own, so it is left whole.
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos)
        authority = authority.substr(0, colon);
    return !authority.empty();
}

bool isUsable(const VersionFile& file)
{
    return !file.version.empty() && isSafeDownloadAddress(file.address);
}

bool isOtherVersion(const std::string& ownVersion, const std::string& webVersion)
{
    return !platform::textEquals(ownVersion, webVersion);
}

std::string featureLines(const std::string& features)
{
    return platform::ReplaceAllB(features, "::", "\r");
}

} // namespace help
