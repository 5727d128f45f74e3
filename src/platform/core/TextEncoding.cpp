/*
 * Maps numeric encoding values to iconv names and converts byte strings through iconv handles
 * opened once per (from, to) pair. GetTextConverter looks the pair up in one process-wide cache
 * and opens a handle when none is there yet; the converter it returns borrows that handle.
 * TextConverter::convert then works under the same mutex as the lookup, because a handle is shared
 * by all users of the pair and carries conversion state between calls.
 */
#include "platform/core/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The iconv names of the encoding values that documents and files name.
const char* iconvName(int32_t base)
{
    switch (base) {
    case 0x000: return "MACINTOSH";
    case 0x100: return "UTF-8";
    case 0x415: return "CP860";
    case 0x417: return "CP862";
    case 0x418: return "CP863";
    case 0x419: return "CP864";
    case 0x41A: return "CP865";
    case 0x41B: return "CP866";
    case 0x41D: return "CP874";
    case 0x420: return "CP932";
    case 0x421: return "CP936";
    case 0x422: return "CP949";
    case 0x423: return "CP950";
    case 0x500: return "CP1252";
    case 0x501: return "CP1250";
    case 0x502: return "CP1251";
    case 0x503: return "CP1253";
    case 0x504: return "CP1254";
    case 0x505: return "CP1255";
    case 0x506: return "CP1256";
    case 0x507: return "CP1257";
    case 0x508: return "CP1258";
    case 0x510: return "JOHAB";
    case 0xA03: return "BIG5";
    default: return nullptr;
    }
}

// The mutex guards both maps and also the use of the handles. A converter keeps its handle as a
// plain pointer and does not close it, so closing is left to this destructor, which runs when the
// static instance is destroyed.
struct ConverterCache {
    std::mutex lock;
    std::map<std::pair<int32_t, int32_t>, TextConverterRef> converters;
    std::map<std::pair<int32_t, int32_t>, iconv_t> handles;

    ~ConverterCache()
    {
        for (auto& [pair, handle] : handles)
            iconv_close(handle);
    }
};

ConverterCache& cache()
{
    static ConverterCache instance;
    return instance;
}

} // namespace

TextEncodingRef GetTextEncoding(int32_t base, int32_t variant, int32_t format)
{
    (void)variant;
    (void)format;
    return makeRef<TextEncoding>(base);
}

TextConverterRef GetTextConverter(const TextEncodingRef& from, const TextEncodingRef& to)
{
    if (from.isNil() || to.isNil())
        return nullptr;
    const char* fromName = iconvName(from->Base());
    const char* toName = iconvName(to->Base());
    if (!fromName || !toName)
        return nullptr;
    ConverterCache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    // Direction matters: (0x100, 0x500) and (0x500, 0x100) are separate entries with separate
    // handles.
    const auto key = std::make_pair(from->Base(), to->Base());
    if (auto found = c.converters.find(key); found != c.converters.end())
        return found->second;
    // Transliteration gives the nearest form ("?" at worst) for what the target lacks.
    const std::string target = std::string(toName) + "//TRANSLIT";
    // iconv_open takes the target name first. A failed open is not cached, so the next request for
    // the pair tries again.
    iconv_t handle = iconv_open(target.c_str(), fromName);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    c.handles[key] = handle;
    TextConverterRef converter = makeRef<TextConverter>(from->Base(), to->Base(), handle);
    c.converters[key] = converter;
    return converter;
}

std::string TextConverter::convert(const std::string& text) const
{
    auto handle = static_cast<iconv_t>(m_handle);
    std::lock_guard<std::mutex> guard(cache().lock);
    iconv(handle, nullptr, nullptr, nullptr, nullptr); // a fresh shift state for every text
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    // iconv advances `in` and `inLeft` itself, so a full buffer (E2BIG) just needs another pass
    // with the buffer emptied. From UTF-8, "a\xFFb" stops at 0xFF after writing "a", skips that
    // byte and resumes at "b", giving "ab".
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence in the source: drop one byte and go on.
        ++in;
        --inLeft;
    }
    // A call without input writes what the converter still holds back, including any bytes that
    // return a stateful target to its initial state.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return out;
}

} // namespace platform
