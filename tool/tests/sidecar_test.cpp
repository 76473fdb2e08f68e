#include <gtest/gtest.h>

#include <optional>

#include <exiv2/exiv2.hpp>

#include "tool/imageinfo/exiv2_setup.h"
#include "tool/keywords/keyword.h"
#include "tool/keywords/keyword_error.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/sidecar/sidecar_error.h"
#include "tool/sidecar/sidecar_file.h"

namespace {

TEST(AttributeKeyword, SplitsTheCategoryAtBackslashes) {
    struct Case {
        const char* category;
        const char* name;
        const char* hierarchical;
        const char* tagPath;
    };
    const Case cases[] = {
        {"形状\\向き", "横長", "形状|向き|横長", "形状/向き/横長"},
        {"", "16:9", "16:9", "16:9"},
        {"\\a\\\\b\\", "n", "a|b|n", "a/b/n"},
    };
    for (const Case& c : cases) {
        const std::optional<Keyword> keyword = AttributeKeyword(c.category, c.name);
        ASSERT_TRUE(keyword) << c.category;
        EXPECT_EQ(keyword->hierarchical, c.hierarchical);
        EXPECT_EQ(keyword->tagPath, c.tagPath);
        EXPECT_EQ(keyword->name, c.name);
    }
    EXPECT_FALSE(AttributeKeyword("形状", "")) << "no keyword without a name";
}

Keyword Make(const char* category, const char* name) { return *AttributeKeyword(category, name); }

// A property's items as Exiv2 reads the packet back.
std::vector<std::string> Items(const std::string& packet, const char* key) {
    Exiv2::XmpData data;
    EXPECT_EQ(Exiv2::XmpParser::decode(data, packet), 0);
    std::vector<std::string> items;
    const auto found = data.findKey(Exiv2::XmpKey(key));
    if (found != data.end())
        for (long i = 0; i < found->count(); ++i) items.push_back(found->toString(i));
    return items;
}

std::string Packet(const std::string& properties) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:lr=\"http://ns.adobe.com/lightroom/1.0/\" xmlns:digiKam=\"http://www.digikam.org/ns/1.0/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// An ASCII text in UTF-16 (unit 2) or UTF-32 (unit 4), with a byte-order mark or without.
std::string Widened(const std::string& ascii, std::size_t unit, bool bigEndian, bool mark) {
    std::string wide;
    const auto put = [&](char32_t c) {
        for (std::size_t k = 0; k < unit; ++k) {
            const std::size_t shift = 8 * (bigEndian ? unit - 1 - k : k);
            wide += static_cast<char>((c >> shift) & 0xFF);
        }
    };
    if (mark) put(0xFEFF);
    for (const char c : ascii) put(static_cast<unsigned char>(c));
    return wide;
}

class KeywordMergeTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareExiv2(); }

    const Keyword landscape = Make("形状\\向き", "横長");
    const Keyword portrait = Make("形状\\向き", "縦長");
    const Keyword wide = Make("形状\\縦横比", "16:9");
    const std::vector<Keyword> known = {landscape, portrait, wide};
};

TEST_F(KeywordMergeTest, NewSidecarGetsTheThreeForms) {
    const MergeResult result = KeywordMerge(known, false).Merge(std::nullopt, {landscape, wide});
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.added, (std::vector<std::string>{"形状|向き|横長", "形状|縦横比|16:9"}));
    EXPECT_EQ(Items(result.packet, "Xmp.lr.hierarchicalSubject"),
              (std::vector<std::string>{"形状|向き|横長", "形状|縦横比|16:9"}));
    EXPECT_EQ(Items(result.packet, "Xmp.digiKam.TagsList"),
              (std::vector<std::string>{"形状/向き/横長", "形状/縦横比/16:9"}));
    EXPECT_EQ(Items(result.packet, "Xmp.dc.subject"), (std::vector<std::string>{"横長", "16:9"}));
}

TEST_F(KeywordMergeTest, NoSidecarAndNothingToAddStaysSo) {
    EXPECT_FALSE(KeywordMerge(known, true).Merge(std::nullopt, {}).changed);
}

TEST_F(KeywordMergeTest, StaleKeywordsGoOnlyWhenAskedAndOthersStay) {
    const std::string existing = Packet(
        "<lr:hierarchicalSubject><rdf:Bag><rdf:li>places|harbour</rdf:li><rdf:li>形状|向き|縦長</rdf:li>"
        "<rdf:li>形状|向き|横長</rdf:li></rdf:Bag></lr:hierarchicalSubject>"
        "<dc:subject><rdf:Bag><rdf:li>縦長</rdf:li><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>");

    const MergeResult kept = KeywordMerge(known, false).Merge(existing, {landscape});
    EXPECT_TRUE(kept.removed.empty());
    EXPECT_EQ(Items(kept.packet, "Xmp.lr.hierarchicalSubject"),
              (std::vector<std::string>{"places|harbour", "形状|向き|縦長", "形状|向き|横長"}));
    EXPECT_EQ(Items(kept.packet, "Xmp.dc.subject"), (std::vector<std::string>{"縦長", "harbour", "横長"}));

    const MergeResult removed = KeywordMerge(known, true).Merge(existing, {landscape});
    EXPECT_EQ(removed.removed, std::vector<std::string>{"形状|向き|縦長"});
    EXPECT_EQ(Items(removed.packet, "Xmp.lr.hierarchicalSubject"),
              (std::vector<std::string>{"places|harbour", "形状|向き|横長"}));
    EXPECT_EQ(Items(removed.packet, "Xmp.dc.subject"), (std::vector<std::string>{"harbour", "横長"}));
    EXPECT_EQ(Items(removed.packet, "Xmp.digiKam.TagsList"), std::vector<std::string>{"形状/向き/横長"});
}

TEST_F(KeywordMergeTest, KeywordsAlreadyThereChangeNothing) {
    const std::string existing = Packet(
        "<lr:hierarchicalSubject><rdf:Bag><rdf:li>形状|向き|横長</rdf:li></rdf:Bag></lr:hierarchicalSubject>"
        "<digiKam:TagsList><rdf:Seq><rdf:li>形状/向き/横長</rdf:li></rdf:Seq></digiKam:TagsList>"
        "<dc:subject><rdf:Bag><rdf:li>横長</rdf:li></rdf:Bag></dc:subject>");
    EXPECT_FALSE(KeywordMerge(known, true).Merge(existing, {landscape}).changed);
}

TEST_F(KeywordMergeTest, SidecarsThatCannotBeMergedAreRefused) {
    const char* cases[] = {
        "not XML at all",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF",
        "<notes><note>someone else's file</note></notes>",
    };
    for (const char* text : cases)
        EXPECT_THROW(KeywordMerge(known, false).Merge(std::string(text), {landscape}), KeywordError) << text;
    const std::string utf16 = Widened(Packet(""), 2, true, true);
    for (const std::string& broken : {utf16 + "\xD8", utf16 + std::string("\xD8\x00\x00<", 4)})
        EXPECT_THROW(KeywordMerge(known, false).Merge(broken, {landscape}), KeywordError) << "UTF-16 cut or malformed";
    EXPECT_THROW(KeywordMerge(known, false).Merge(Packet("<lr:hierarchicalSubject>one text</lr:hierarchicalSubject>"), {landscape}),
                 KeywordError);
}

// The about, which the properties do not hold, in each form and encoding that
// packets were written in: it comes back as rdf:about.
TEST_F(KeywordMergeTest, WhatThePacketDescribesStaysNamed) {
    struct Case {
        const char* about;
        std::size_t unit;  // 1 for UTF-8
        bool bigEndian, mark;
    };
    const Case cases[] = {
        {"rdf:about='uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'", 1, true, false},
        {"about=\"uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b\"", 2, true, true},
        {"about = 'uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'", 2, false, false},
        {"rdf:about=\"uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b\"", 4, true, true},
        {"about='uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'", 4, false, false},
    };
    for (const Case& c : cases) {
        std::string existing = Packet("<xmpMM:InstanceID>xmp.iid:1</xmpMM:InstanceID>");
        existing.replace(existing.find("rdf:about=\"\""), 12, std::string(c.about) +
                                                                   " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"");
        if (c.unit > 1) existing = Widened(existing, c.unit, c.bigEndian, c.mark);
        const MergeResult result = KeywordMerge(known, false).Merge(existing, {landscape});
        const char quote = std::string(c.about).back();
        EXPECT_NE(result.packet.find(std::string("rdf:about=") + quote + "uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b" +
                                     quote),
                  std::string::npos)
            << c.about << " " << result.packet;
        EXPECT_EQ(Items(result.packet, "Xmp.dc.subject"), std::vector<std::string>{"横長"}) << c.about;
        // The toolkit would make an instance ID of a uuid: about, over the packet's own.
        EXPECT_NE(result.packet.find("xmpMM:InstanceID=\"xmp.iid:1\""), std::string::npos) << c.about;
    }
}

TEST_F(KeywordMergeTest, AnEmptyFileIsAnEmptyPacket) {
    const MergeResult result = KeywordMerge(known, false).Merge(std::string("\n"), {landscape});
    EXPECT_EQ(Items(result.packet, "Xmp.dc.subject"), std::vector<std::string>{"横長"});
}

TEST(SidecarPath, NamesBothForms) {
    EXPECT_EQ(SidecarPath("a/photo.jpg", SidecarName::ImageExtXmp), "a/photo.jpg.xmp");
    EXPECT_EQ(SidecarPath("a/photo.jpg", SidecarName::ImageXmp), "a/photo.xmp");
}

}  // namespace
