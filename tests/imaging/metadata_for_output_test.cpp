/*
 * Checks which metadata goes into an output picture, and which is edited or dropped on the way.
 * XMP packets run through XmpForOutput as table rows, each pairing a packet with the exact text
 * expected back, and an empty string stands for a packet left out whole. A further test ties the
 * table of XmpLocationRules to the rows of the README, so a rule added in code needs a row there
 * too. The last one passes ICC profiles through MetadataForOutput and looks at which survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/metadata.h"

namespace pixtrel::imaging {
namespace {

// One row of the tables below. The fields are plain pointers to string literals, which live as
// long as the program, so gtest can copy rows freely and nothing has to be freed.
struct XmpCase {
  // Also becomes the last part of the gtest test name, through the lambda that ends each
  // instantiation. It may therefore hold only letters, digits and underscores, and must be unique
  // within its table.
  const char* name;
  // Often just a fragment such as <d>...</d>, with no xpacket wrapper and with prefixes that are
  // bound nowhere.
  const char* xmp;
  // When false, a row expects location properties to be cut out, and the whole packet to be
  // dropped if a mention of location remains elsewhere. When true, the same kind of content is
  // expected back untouched, as "<d>GPS</d>" is.
  bool keep_location;
  // Compared character for character, so quote style, spaces around an equals sign and whitespace
  // left behind by a removal all count.
  const char* expected;  // "" when the packet is left out
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of XmpCase.
// Without it a row would be printed as the raw bytes of its pointers, which tell a reader nothing
// and can change from run to run.
void PrintTo(const XmpCase& c, std::ostream* os) { *os << c.name; }

// Holds no state. It exists so that the one test body can be instantiated twice, under the
// prefixes Table and Location, which have to differ.
class XmpForOutputTest : public ::testing::TestWithParam<XmpCase> {};

// The rows fix the order of the work as well as its result. In
// mention_joined_where_a_property_was, cutting the City element out of "Lati...tude 48" leaves
// "Latitude 48", and the packet must then be dropped. A search for leftover mentions made only
// before the removal would miss that word.
TEST_P(XmpForOutputTest, EditsWhatTheOutputChanges) {
  const XmpCase& c = GetParam();
  // The output size is 30 by 20, with unequal sides so that swapped dimensions show up. A stored
  // PixelXDimension of 4000 has to become 30, a PixelYDimension or ImageLength of 3000 has to
  // become 20, and an Orientation of 6 or 8 has to become 1.
  EXPECT_EQ(XmpForOutput(c.xmp, 30, 20, c.keep_location), c.expected);
}

// Serves as both input and expected output, so it must come back byte for byte even with location
// turned off. It holds things an edit could trip over: processing instructions at both ends, the
// word Orientation followed by a 1 in a title's text, where it is no property, and a comment with
// tags in it that must not be counted as elements.
constexpr const char* kPlain =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
    " <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
    "  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Orientation &gt; 1</rdf:li></rdf:Alt>"
    "</dc:title>\n"
    "  <!-- a comment, <b>with markup</b> -->\n"
    " </rdf:Description>\n</rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";

// Basic edits and malformed packets. A removed attribute takes the whitespace before it along: in
// the attributes row the line break and indent ahead of GPSLatitude vanish, and the single space
// after it stays. A removed element leaves the whitespace around it, as the line break before
// GPSLongitude shows. Packets that are not well formed give an empty result, even in rows that
// keep the location, rather than a half-edited packet.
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
        XmpCase{"comment_never_ends", "<d><!-- x", true, ""},
        XmpCase{"end_tag_closes_another", "<a><b>x</a></b>", true, ""},
        XmpCase{"attribute_without_value", "<d a b='1'/>", true, ""},
        XmpCase{"attribute_after_the_slash", "<d/ e:GPSLatitude='1'>", false, ""},
        XmpCase{"element_never_closed", "<a><b>x</b>", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Location under every name and in every form a packet stores it, each beside what is kept.
INSTANTIATE_TEST_SUITE_P(
    Location, XmpForOutputTest,
    ::testing::Values(
        XmpCase{"drone_spellings",
                "<rdf:Description xmlns:drone-dji='http://www.dji.com/drone-dji/1.0/'"
                " drone-dji:GpsLatitude='48.8584' drone-dji:GpsLongtitude='2.2945'"
                " drone-dji:AbsoluteAltitude='+120.5' drone-dji:FlightXSpeed='1.5'"
                " drone-dji:RelativeAltitude='+30.1' drone-dji:GimbalYawDegree='-90'>"
                "<drone-dji:Latitude>48.8584</drone-dji:Latitude>"
                "<drone-dji:GPSLongitude>2.2945</drone-dji:GPSLongitude>"
                "<drone-dji:LRFTargetLat>48.8</drone-dji:LRFTargetLat>"
                "<drone-dji:LRFTargetAbsAlt>99</drone-dji:LRFTargetAbsAlt>"
                "<drone-dji:RtkFlag>50</drone-dji:RtkFlag></rdf:Description>",
                false,
                "<rdf:Description xmlns:drone-dji='http://www.dji.com/drone-dji/1.0/'"
                " drone-dji:FlightXSpeed='1.5' drone-dji:GimbalYawDegree='-90'>"
                "<drone-dji:RtkFlag>50</drone-dji:RtkFlag></rdf:Description>"},
        XmpCase{"exif_schemas_under_other_prefixes",
                "<d xmlns:e='http://ns.adobe.com/exif/1.0/' xmlns:x2='http://cipa.jp/exif/1.0/'"
                " e:GPSLatitude='48,51.5N' e:ExposureTime='1/250'>"
                "<x2:GPSHPositioningError>3</x2:GPSHPositioningError>"
                "<x2:ISOSpeedLatitudeyyy>100</x2:ISOSpeedLatitudeyyy>"
                "<e:GPSDestLongitude>2,17.7E</e:GPSDestLongitude></d>",
                false,
                "<d xmlns:e='http://ns.adobe.com/exif/1.0/' xmlns:x2='http://cipa.jp/exif/1.0/'"
                " e:ExposureTime='1/250'><x2:ISOSpeedLatitudeyyy>100</x2:ISOSpeedLatitudeyyy></d>"},
        XmpCase{"iptc_location_structures",
                "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                "<rdf:Description xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'"
                " xmlns:exif='http://ns.adobe.com/exif/1.0/' Iptc4xmpExt:Event='Regatta'>\n"
                " <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType='Resource'>"
                "<Iptc4xmpExt:City>Sentinelville</Iptc4xmpExt:City>"
                "<exif:GPSLatitude>48,51.5N</exif:GPSLatitude>"
                "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>\n"
                " <Iptc4xmpExt:LocationCreated><rdf:Description Iptc4xmpExt:Sublocation='Quay 3'"
                " Iptc4xmpExt:CountryCode='ZZ'/></Iptc4xmpExt:LocationCreated>\n"
                " <Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag>"
                "</Iptc4xmpExt:PersonInImage>\n"
                " <Iptc4xmpExt:WorldRegion>Europe</Iptc4xmpExt:WorldRegion>\n"
                "</rdf:Description></rdf:RDF>",
                false,
                "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                "<rdf:Description xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'"
                " xmlns:exif='http://ns.adobe.com/exif/1.0/' Iptc4xmpExt:Event='Regatta'>\n"
                " \n"
                " \n"
                " <Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag>"
                "</Iptc4xmpExt:PersonInImage>\n"
                " \n"
                "</rdf:Description></rdf:RDF>"},
        XmpCase{"place_names",
                "<d xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
                " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'"
                " photoshop:City='Sentinelville' photoshop:State='Testshire'"
                " photoshop:Country='Placeland' photoshop:Headline='Boats'>"
                "<Iptc4xmpCore:Location>Quay 3</Iptc4xmpCore:Location>"
                "<Iptc4xmpCore:CountryCode>ZZ</Iptc4xmpCore:CountryCode>"
                "<Iptc4xmpCore:CreatorContactInfo Iptc4xmpCore:CiAdrCity='Studio town'/></d>",
                false,
                "<d xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
                " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'"
                " photoshop:Headline='Boats'>"
                "<Iptc4xmpCore:CreatorContactInfo Iptc4xmpCore:CiAdrCity='Studio town'/></d>"},
        // Versions of a schema by URIs of their own; the other prefixes are left unbound.
        XmpCase{"other_schemas",
                "<d xmlns:prism='http://prismstandard.org/namespaces/basic/3.0/'"
                " xmlns:pmi='http://prismstandard.org/namespaces/pmi/2.2/'"
                " cell:cellid='4711' cell:mcc='999' GPano:PoseHeadingDegrees='270'>"
                "<xmpDM:shotLocation>Set 4</xmpDM:shotLocation>"
                "<mediapro:Location>Quay</mediapro:Location>"
                "<prism:location><rdf:Bag><rdf:li>Quay</rdf:li></rdf:Bag></prism:location>"
                "<pmi:location>Quay</pmi:location>"
                "<Pose:Latitude>48.8584</Pose:Latitude><Pose:RotationW>1</Pose:RotationW>"
                "<xmpDM:scene>7</xmpDM:scene></d>",
                false,
                "<d xmlns:prism='http://prismstandard.org/namespaces/basic/3.0/'"
                " xmlns:pmi='http://prismstandard.org/namespaces/pmi/2.2/'"
                " GPano:PoseHeadingDegrees='270'>"
                "<Pose:RotationW>1</Pose:RotationW><xmpDM:scene>7</xmpDM:scene></d>"},
        // The namespace decides, not the prefix: the default one, one rebound inside, one bound
        // to another schema; a prefix bound nowhere is taken as the usual one.
        XmpCase{"namespaces_not_prefixes",
                "<d xmlns:p='http://ns.adobe.com/photoshop/1.0/'>"
                "<City xmlns='http://ns.adobe.com/photoshop/1.0/'>Sentinelville</City>"
                "<e xmlns:p='http://example.com/not-photoshop/'><p:City>Kept</p:City></e>"
                "<p:City>Sentinelville</p:City>"
                "<photoshop:Country>Placeland</photoshop:Country>"
                "<f xmlns:photoshop='http://example.com/not-photoshop/'>"
                "<photoshop:City>Kept</photoshop:City></f></d>",
                false,
                "<d xmlns:p='http://ns.adobe.com/photoshop/1.0/'>"
                "<e xmlns:p='http://example.com/not-photoshop/'><p:City>Kept</p:City></e>"
                "<f xmlns:photoshop='http://example.com/not-photoshop/'>"
                "<photoshop:City>Kept</photoshop:City></f></d>"},
        XmpCase{"structures_kept_with_location",
                "<d><Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li photoshop:City='A'/></rdf:Bag>"
                "</Iptc4xmpExt:LocationShown><!-- GPS --></d>",
                true,
                "<d><Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li photoshop:City='A'/></rdf:Bag>"
                "</Iptc4xmpExt:LocationShown><!-- GPS --></d>"},
        // What the edit leaves where it does not look: text, values, comments, CDATA. Encoded data
        // holds any three letters somewhere and is no mention.
        XmpCase{"place_in_a_comment",
                "<d><!-- <photoshop:City>Sentinelville</photoshop:City> --></d>", false, ""},
        XmpCase{"coordinates_in_cdata", "<d><![CDATA[<e:GpsLatitude>48</e:GpsLatitude>]]></d>",
                false, ""},
        XmpCase{"latitude_in_text", "<d><dc:description>latitude 48.8584</dc:description></d>",
                false, ""},
        XmpCase{"location_in_a_value", "<d rdf:about='Altitude 4810 m'/>", false, ""},
        XmpCase{"mention_joined_where_a_property_was",
                "<d><dc:description>Lati<photoshop:City>x</photoshop:City>tude 48</dc:description>"
                "</d>",
                false, ""},
        XmpCase{
            "encoded_data",
            "<d><x:image>/9j/4AAQSkZJRgABAgEASABIAAD/gpS7AAAQSkZJRgABAgEA+/AGps==</x:image></d>",
            false,
            "<d><x:image>/9j/4AAQSkZJRgABAgEASABIAAD/gpS7AAAQSkZJRgABAgEA+/AGps==</x:image></d>"},
        XmpCase{"removed_element_closed_by_another",
                "<d><photoshop:City>Sentinelville</d></photoshop:City>", false, ""},
        XmpCase{"removed_element_never_closed", "<d><exif:GPSAltitude><rdf:Alt></rdf:Alt></d>",
                false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The README says which properties an output without location leaves out: each rule is on the row
// of its schema (or of any schema), with its name in backticks and what it holds.
TEST(XmpLocationRules, TheReadmeListsEveryOne) {
  // PIXTREL_SOURCE_DIR has to be defined by the build as the root of the source tree. If the file
  // can't be opened, the loop below reads nothing, no rows are collected, and each rule is then
  // reported as not listed.
  std::ifstream in(std::string(PIXTREL_SOURCE_DIR) + "/README.md");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    // Keeps table rows only. The space after the bar matters, since a separator line written as
    // "|---" is passed over.
    if (line.starts_with("| ")) rows.push_back(line);
  }
  // The check runs one way: each rule needs a row, but a row in the README that matches no rule
  // goes unnoticed.
  for (const XmpLocationRule& rule : XmpLocationRules()) {
    // A rule with an empty namespace applies whatever the schema, and its row has to start with
    // exactly this cell.
    std::string schema = "| any schema |";
    if (!rule.namespace_uri.empty()) {
      schema = "| `";
      schema += rule.namespace_uri;
      // The closing backtick keeps a URI from matching a row whose longer URI merely begins with
      // it. No bar is added after it, so the cell may go on with more text.
      schema += '`';
    }
    std::string name = "every property";
    // A rule that matches all names of a schema has no single name to look for, so the words
    // "every property" stand in its place. For the others the assignment below replaces those
    // words, and the backticks on both sides keep a name like City from being found inside a
    // longer one.
    if (rule.match != XmpNameMatch::kAll) {
      name = '`';
      name += rule.name;
      name += '`';
    }
    // Schema, name and description must all be on the same row. Finding them spread over several
    // rows would not show that this rule is documented.
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
      return row.starts_with(schema) && row.find(name) != std::string::npos &&
             row.find(rule.holds) != std::string::npos;
    });
    // A non-fatal check, so one run names all the rules that lack a row.
    EXPECT_TRUE(listed) << schema << " " << name << " " << rule.holds;
  }
}

// An ICC header as far as the colour space of its data.
ByteBuffer Profile(const char colour_space[5]) {
  // Longer than the 128 bytes of an ICC header, so length is no reason to refuse this profile.
  ByteBuffer icc(200, 0);
  // The colour space signature takes bytes 16 to 19 of the header. Four characters are copied
  // without the terminating zero, so shorter names need their padding space, as in "RGB ". The
  // array size in the parameter is not enforced by the language.
  std::copy(colour_space, colour_space + 4, icc.begin() + 16);
  return icc;
}

TEST(MetadataForOutput, KeepsOnlyProfilesOfRgbData) {
  for (const char* space : {"RGB ", "GRAY", "CMYK", "Lab "}) {
    SCOPED_TRACE(space);
    PhotoMetadata photo;
    photo.icc = Profile(space);
    const PhotoMetadata out = MetadataForOutput(photo, 3, 2, true);
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address. Only "RGB " must come back unchanged, and the other three must give an empty
    // buffer.
    EXPECT_EQ(out.icc, std::string(space) == "RGB " ? photo.icc : ByteBuffer{});
  }
  PhotoMetadata cut;
  cut.icc = Profile("RGB ");
  // Cutting to 100 bytes leaves the "RGB " signature at 16 to 19 in place, so only the length can
  // be the reason for dropping the profile.
  cut.icc.resize(100);  // shorter than a profile header
  // The profile was the only field set, so an empty result shows that it was dropped and that the
  // size and location arguments added nothing of their own.
  EXPECT_TRUE(MetadataForOutput(cut, 3, 2, true).Empty());
}

}  // namespace
}  // namespace pixtrel::imaging
