#pragma once

#include "playback/textruns.h"

#include <QString>

#include <vector>

namespace playback {

// A field's text as Flash reads HTML into it: paragraphs end in "\r", each character has its format.
struct HtmlText
{
    QString text;
    std::vector<FormatRun> runs;
};

struct HtmlReading
{
    bool multiline = true;      // a field of one line takes no paragraph ends from tags
    bool condenseWhite = false; // runs of white space and line ends count as one space
    // Before SWF 8, text of white space alone between two tags is dropped, a paragraph's leading
    // white space condenses to one space, and <font> has no kerning.
    bool beforeSwf8 = false;
};

// Flash's subset: <p align>, <br>, <b>, <i>, <u>, <font face size color letterspacing kerning>,
// <a href target>, <li>, <textformat> with its margins, indents, leading and tab stops; other tags are
// dropped.
HtmlText parseHtml(const QString &html, const RunFormat &base, const HtmlReading &reading);

// The htmlText Flash gives for a text and its runs: a <P> (or <LI>) per paragraph with the
// paragraph's <TEXTFORMAT>, one <FONT> for the paragraph's first format and inner tags where runs
// differ from it.
QString htmlOf(const QString &text, const std::vector<FormatRun> &runs);

} // namespace playback
