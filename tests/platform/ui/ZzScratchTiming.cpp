/*
 * Prints how long an edit field takes for 3000 styled insertions and for 2000 appends, with no
 * limit on the times.
 */
#include "platform/ui/EditField.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
using namespace platform;
TEST(ZzScratch, Timing)
{
    {
        EditField f; f.Multiline = true; f.Styled = true; f.ReadOnly = true; f.Text = "";
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3000; ++i) {
            // The style is set before SelText, so the inserted text takes it. The font alternates
            // on each pass, so neighbouring runs differ.
            f.SelTextFont = i % 2 ? "Helvetica" : "System"; f.SelTextSize = 10 + i % 5; f.SelBold = i % 3 == 0;
            f.SelItalic = i % 4 == 0; f.SelUnderline = false; f.SelExtend = false; f.SelCondense = false;
            f.SelAlignment = 1 + i % 3;
            f.SelText = "Some words of the read-me text, one run. ";
            if (i % 10 == 0) f.SelText = "\r";
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("styled: 3000 runs (%zu chars) in %.1f ms\n", f.Text.get().size(), ms);
    }
    {
        EditField f; f.Multiline = true;
        auto t0 = std::chrono::steady_clock::now();
        // Each append reads the whole text and assigns it again, so a pass handles more characters
        // the longer the log gets.
        for (int i = 0; i < 2000; ++i) f.Text = f.Text.get() + "AFC step message number " + std::to_string(i) + "\r";
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("log: 2000 appends via Text (%zu chars) in %.1f ms\n", f.Text.get().size(), ms);
    }
}
