#pragma once

// The one scan for record tags over an image source, shared by the readers: it moves forward
// through the source's window, stepping over each tag it finds whole, and reports either a tag
// or, when a window holds none, how far it got. Between two calls the caller may read anywhere
// in the image (each call looks afresh), so a reader can take a record's bytes as soon as it
// meets its tag.
//
// A reader names the tags it wants ("mh" and two letters). No two occurrences of such tags can
// overlap (an "m" stands only at a tag's start), so stepping over a tag misses none.

#include "device/ByteView.h"
#include "device/ImageSource.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace device {

// Up to six tags that begin with "mh", known by their third letter, which must differ.
class TagSet {
public:
    constexpr TagSet(std::initializer_list<Tag> tags)
    {
        for (const Tag& tag : tags) {
            assert(tag.bytes[0] == 'm' && tag.bytes[1] == 'h' && m_count < kMaxTags);
            m_third[m_count] = tag.bytes[2];
            m_fourth[m_count] = tag.bytes[3];
            ++m_count;
        }
    }

    bool has(char third, char fourth) const
    {
        for (size_t i = 0; i < m_count; ++i)
            if (m_third[i] == third && m_fourth[i] == fourth)
                return true;
        return false;
    }

private:
    static constexpr size_t kMaxTags = 6;
    char m_third[kMaxTags] = {};
    char m_fourth[kMaxTags] = {};
    size_t m_count = 0;
};

class TagScanner {
public:
    struct Hit {
        size_t at = 0; // where the tag starts; without a tag, the first byte not looked at yet
        char kind = 0; // the tag's third letter, 0 for none
    };

    TagScanner(ImageSource& image, size_t from, size_t to, const TagSet& tags)
        : m_image(image), m_tags(tags), m_pos(from), m_to(std::min(to, image.size()))
    {
    }

    // False at the end of the stretch, and where the source gives no more bytes (a read failed).
    bool next(Hit& hit)
    {
        if (m_pos >= m_to || m_to - m_pos < kTagBytes)
            return false;
        const ByteView window = m_image.from(m_pos, kScanAhead).sub(0, m_to - m_pos);
        if (window.size() < kTagBytes)
            return false;
        const size_t last = window.size() - kTagBytes; // the last start of a whole tag in the window
        const size_t at = nextTag(window.data(), last);
        if (at > last) {
            // No tag starts before the last three bytes; they are looked at again with the next
            // window, where a tag may complete.
            m_pos += last + 1;
            hit = Hit{m_pos, 0};
            return true;
        }
        hit = Hit{m_pos + at, window.data()[at + 2]};
        m_pos += at + kTagBytes;
        return true;
    }

private:
    static constexpr size_t kTagBytes = 4;
    // The least the scan asks the window to hold ahead of it, so that it moves on in long strides.
    static constexpr size_t kScanAhead = 16384;

    // The first wanted tag that starts no later than `last` in `data`, or last + 1.
    size_t nextTag(const char* data, size_t last) const
    {
        size_t at = 0;
        while (at <= last) {
            const void* hit = std::memchr(data + at, 'm', last + 1 - at);
            if (!hit)
                return last + 1;
            at = static_cast<size_t>(static_cast<const char*>(hit) - data);
            if (data[at + 1] == 'h' && m_tags.has(data[at + 2], data[at + 3]))
                return at;
            ++at;
        }
        return last + 1;
    }

    ImageSource& m_image;
    TagSet m_tags;
    size_t m_pos;
    size_t m_to;
};

} // namespace device
