// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows ANSI encoder on a Chinese system: built with MinGW-w64 and run under Wine at code
// page 936 by run_under_wine.sh, against the bytes that iconv gives for CP936.
#include "files/ansi_code_page_win.h"
#include "ui/about_note.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {
namespace {

std::string readBytes(const char8_t* path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << reinterpret_cast<const char*>(path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::u16string fromUtf8(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    EXPECT_GT(size, 0) << "not UTF-8";
    std::u16string text(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length,
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

std::u16string fromCodePage936(std::string_view bytes) {
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), length,
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> result;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Everything below holds only at the Chinese ANSI code page; anything else is a broken set-up,
// not a pass.
TEST(AnsiCodePage, RunsAtTheChineseCodePage) {
    EXPECT_EQ(GetACP(), 936u);
}

// The check runs from a checkout under folders named in Chinese, so that a file opened by a narrow
// path fails it: the current folder's name has them, and its bytes in the ANSI code page are not
// its UTF-8 bytes.
TEST(AnsiCodePage, RunsUnderAFolderNamedInChinese) {
    const std::filesystem::path folder = std::filesystem::current_path();
    EXPECT_NE(folder.wstring().find(L"\u7528\u6237"), std::wstring::npos) << "not under 用户";
    const std::u8string utf8 = folder.u8string();
    const std::optional<std::string> ansi = encodeInAnsiCodePage(folder.u16string());
    ASSERT_TRUE(ansi.has_value());
    EXPECT_NE(*ansi, std::string(utf8.begin(), utf8.end()));
}

TEST(AnsiCodePage, GivesTheGbkBytesOfIconv) {
    ASSERT_EQ(GetACP(), 936u);
    const std::string samples = readBytes(u8"" HALCONF_GBK_SAMPLES);
    const std::string expected = readBytes(u8"" HALCONF_GBK_EXPECTED);
    ASSERT_FALSE(samples.empty());

    const std::vector<std::string> sampleLines = lines(samples);
    const std::vector<std::string> expectedLines = lines(expected);
    ASSERT_EQ(sampleLines.size(), expectedLines.size());
    for (std::size_t i = 0; i < sampleLines.size(); ++i) {
        const std::optional<std::string> bytes = encodeInAnsiCodePage(fromUtf8(sampleLines[i]));
        ASSERT_TRUE(bytes.has_value()) << sampleLines[i];
        EXPECT_EQ(*bytes, expectedLines[i]) << sampleLines[i];
    }
    // The whole file at once: line ends pass through as they stand.
    EXPECT_EQ(encodeInAnsiCodePage(fromUtf8(samples)), expected);
}

TEST(AnsiCodePage, KeepsCrLfAndTheIdeographicSpace) {
    ASSERT_EQ(GetACP(), 936u);
    EXPECT_EQ(encodeInAnsiCodePage(u"\u3000\r\n\t"), std::string("\xA1\xA1\r\n\t"));
    EXPECT_EQ(encodeInAnsiCodePage(u""), std::string());
}

TEST(AnsiCodePage, RefusesWhatGbkCannotHoldAndGivesNoBytes) {
    ASSERT_EQ(GetACP(), 936u);
    // Hangul, an emoji (a surrogate pair), a Latin letter outside pinyin, the copyright sign and a
    // lone surrogate: none has a GBK code, and a text holding one gives no bytes at all, not a '?'.
    const std::u16string refused[] = {u"\uD55C", u"\U0001F600", u"X轴\u00E4", u"rpi5-halconf \u00A9 2026",
                                      std::u16string(u"急停") + char16_t(0xD800)};
    for (const std::u16string& text : refused) {
        const std::optional<std::string> bytes = encodeInAnsiCodePage(text);
        EXPECT_FALSE(bytes.has_value())
            << "gave " << bytes.value_or("") << " for text of " << text.size() << " UTF-16 units";
    }
}

// Opening a file that Export wrote here reads its bytes back as the same text; bytes with no
// character in GBK (a lead byte without its trail byte) give no text.
TEST(AnsiCodePage, DecodesWhatItEncodes) {
    ASSERT_EQ(GetACP(), 936u);
    const std::string samples = readBytes(u8"" HALCONF_GBK_SAMPLES);
    const std::string expected = readBytes(u8"" HALCONF_GBK_EXPECTED);
    EXPECT_EQ(decodeFromAnsiCodePage(expected), fromUtf8(samples));
    EXPECT_EQ(decodeFromAnsiCodePage("\xA1\xA1\r\n"), std::u16string(u"\u3000\r\n"));
    EXPECT_EQ(decodeFromAnsiCodePage(""), std::u16string());
    EXPECT_FALSE(decodeFromAnsiCodePage("net \x81").has_value());
}

// An Export before the first Generate writes the note: every character of it must have a GBK code.
TEST(AnsiCodePage, EncodesTheAboutNote) {
    ASSERT_EQ(GetACP(), 936u);
    const std::u16string note = fromUtf8(AboutNote);
    const std::optional<std::string> bytes = encodeInAnsiCodePage(note);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(fromCodePage936(*bytes), note);
}

} // namespace
} // namespace halconf
