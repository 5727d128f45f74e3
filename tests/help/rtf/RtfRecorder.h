#pragma once

// A target that records what the RTF reader hands it, in order, for the reader's tests.

#include "help/rtf/RtfParser.h"
#include "help/rtf/RtfTarget.h"
#include "platform/files/BinaryStream.h"

#include <functional>
#include <string>
#include <vector>

namespace rtftest {

struct Event {
    char kind; // 'P' Preprocess, 'W' Write, 'S' SetState, 'X' Postprocess
    std::string text;
    RtfStateRef state;
};

class Recorder : public RtfTarget {
public:
    std::vector<Event> events;
    bool acceptDocument = true;

    void SetState(const RtfStateRef& state) override { events.push_back({'S', "", state}); }
    void Write(const std::string& text) override { events.push_back({'W', text, nullptr}); }
    bool Preprocess() override
    {
        events.push_back({'P', "", nullptr});
        return acceptDocument;
    }
    bool Postprocess() override
    {
        events.push_back({'X', "", nullptr});
        return true;
    }

    // Everything written, in order.
    std::string text() const
    {
        std::string out;
        for (const Event& e : events)
            if (e.kind == 'W')
                out += e.text;
        return out;
    }

    // The calls in order, consecutive writes joined: "P S W:ab S X".
    std::string transcript() const
    {
        std::string out;
        char previous = 0;
        for (const Event& e : events) {
            if (e.kind == 'W' && previous == 'W') {
                out += e.text;
                continue;
            }
            if (!out.empty())
                out += ' ';
            out += e.kind;
            if (e.kind == 'W')
                out += ":" + e.text;
            previous = e.kind;
        }
        return out;
    }

    // The text written while the latest state handed over satisfied `test` (the constructor's
    // state before the first one).
    std::string textWhere(const std::function<bool(const RtfState&)>& test) const
    {
        RtfState current;
        std::string out;
        for (const Event& e : events) {
            if (e.kind == 'S')
                current = *e.state;
            else if (e.kind == 'W' && test(current))
                out += e.text;
        }
        return out;
    }

    int count(char kind) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == kind;
        return n;
    }

    // The latest state handed over.
    RtfStateRef lastState() const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == 'S')
                return it->state;
        return nullptr;
    }
};

inline platform::Ref<platform::BinaryStream> stream(const std::string& bytes)
{
    return platform::BinaryStream::fromBytes(bytes);
}

// Reads `rtf` with `parser` into a fresh recorder.
inline Recorder parse(const std::string& rtf, RtfParser& parser)
{
    Recorder recorder;
    parser.Parse(stream(rtf), recorder);
    parser.currenttarget = nullptr;
    return recorder;
}

inline Recorder parse(const std::string& rtf)
{
    RtfParser parser;
    return parse(rtf, parser);
}

} // namespace rtftest
