#include <gtest/gtest.h>

#include <string>

#include "imaging/metadata.h"

namespace pixtrel::imaging {
namespace {

struct XmpCase {
  const char* name;
  const char* xmp;
  bool keep_location;
  const char* expected;  // "" when the packet is left out
};

class XmpForOutputTest : public ::testing::TestWithParam<XmpCase> {};

TEST_P(XmpForOutputTest, EditsWhatTheOutputChanges) {
  const XmpCase& c = GetParam();
  EXPECT_EQ(XmpForOutput(c.xmp, 30, 20, c.keep_location), c.expected);
}

constexpr const char* kPlain =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
    " <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
    "  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Orientation &gt; 1</rdf:li></rdf:Alt>"
    "</dc:title>\n"
    "  <!-- a comment, <b>with markup</b> -->\n"
    " </rdf:Description>\n</rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";

INSTANTIATE_TEST_SUITE_P(
    Table, XmpForOutputTest,
    ::testing::Values(
        XmpCase{"nothing_to_edit", kPlain, false, kPlain},
        XmpCase{"attributes",
                "<rdf:Description tiff:Orientation=\"6\" exif:PixelXDimension='4000'\n"
                "   exif:GPSLatitude=\"48,51.5N\" exif:PixelYDimension = \"3000\" "
                "dc:format=\"image/jpeg\"/>",
                false,
                "<rdf:Description tiff:Orientation=\"1\" exif:PixelXDimension='30' "
                "exif:PixelYDimension = \"20\" dc:format=\"image/jpeg\"/>"},
        XmpCase{"elements_under_any_prefix",
                "<d><t:Orientation>8</t:Orientation>\n<e:GPSLongitude>2,17.7E</e:GPSLongitude>"
                "<e:GPSVersionID/><t:ImageLength>3000</t:ImageLength></d>",
                false,
                "<d><t:Orientation>1</t:Orientation>\n<t:ImageLength>20</t:ImageLength></d>"},
        XmpCase{"location_kept", "<d e:GPSLatitude='1,2N'><e:GPSAltitude>3</e:GPSAltitude></d>",
                true, "<d e:GPSLatitude='1,2N'><e:GPSAltitude>3</e:GPSAltitude></d>"},
        XmpCase{"gps_element_never_closed", "<d><e:GPSLatitude>1,2N</d>", false, ""},
        XmpCase{"gps_left_in_text", "<d><dc:description>GPS off</dc:description></d>", false, ""},
        XmpCase{"gps_left_in_text_kept", "<d>GPS</d>", true, "<d>GPS</d>"},
        XmpCase{"attribute_without_quotes", "<d t:Orientation=6/>", true, ""},
        XmpCase{"tag_never_ends", "<d t:Orientation='6'", true, ""},
        XmpCase{"comment_never_ends", "<d><!-- x", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An ICC header as far as the colour space of its data.
ByteBuffer Profile(const char colour_space[5]) {
  ByteBuffer icc(200, 0);
  std::copy(colour_space, colour_space + 4, icc.begin() + 16);
  return icc;
}

TEST(MetadataForOutput, KeepsOnlyProfilesOfRgbData) {
  for (const char* space : {"RGB ", "GRAY", "CMYK", "Lab "}) {
    SCOPED_TRACE(space);
    PhotoMetadata photo;
    photo.icc = Profile(space);
    const PhotoMetadata out = MetadataForOutput(photo, 3, 2, true);
    EXPECT_EQ(out.icc, std::string(space) == "RGB " ? photo.icc : ByteBuffer{});
  }
  PhotoMetadata cut;
  cut.icc = Profile("RGB ");
  cut.icc.resize(100);  // shorter than a profile header
  EXPECT_TRUE(MetadataForOutput(cut, 3, 2, true).Empty());
}

}  // namespace
}  // namespace pixtrel::imaging
