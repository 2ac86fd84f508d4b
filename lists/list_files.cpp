#include "lists/list_files.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/paths.h"
#include "lists/ini_file.h"

namespace pixtrel::lists {

namespace {

constexpr const char* kPhotoSection = "PhotoSection";
constexpr const char* kResizeSection = "ResizeSection";
constexpr const char* kPhotoDefault = "invalid";
constexpr const char* kResizeDefault = "1";

// A key of a row. An optional key reads as "" when missing and is written only when its value is
// not empty, so files without it load and save as before; a key with a check refuses a file whose
// value fails it.
template <typename Row>
struct Field {
  const char* key;
  std::string Row::*member;
  bool optional = false;
  bool (*check)(const std::string&) = nullptr;
  const char* rule = nullptr;  // what the check asks, for the message
};

// In the order the keys are written.
constexpr std::array<Field<engine::PhotoEntry>, 3> kPhotoFields{{
    {"Photo", &engine::PhotoEntry::name},
    {"Path", &engine::PhotoEntry::path},
    {"Folder", &engine::PhotoEntry::folder, true, engine::IsContainedSubFolder,
     engine::kSubFolderRule},
}};

// The fixed fields of engine::kFixedFields, none of them optional.
constexpr auto kResizeFields = [] {
  std::array<Field<engine::ResizeEntry>, engine::kFixedFields.size()> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].key = engine::kFixedFields[i].key;
    fields[i].member = engine::kFixedFields[i].member;
  }
  return fields;
}();

std::string RowName(const char* key, const char* row_kind, std::size_t index,
                    const std::string& section) {
  return std::string("the ") + key + " of " + row_kind + " row " + std::to_string(index + 1) +
         " (" + section + ")";
}

// The options of a resize row: each key present is read, an absent one keeps its default.
void ReadOptions(const IniFile& ini, const std::string& path, std::size_t index,
                 const std::string& section, engine::ResizeOptions& options) {
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    if (!ini.HasKey(section, option.key)) continue;
    const std::string value = ini.ReadString(section, option.key, "");
    try {
      option.parse(value, options);
    } catch (const engine::OptionError& e) {
      throw ListFileError(path + ": " + RowName(option.key, "resize", index, section) + " is '" +
                          value + "': " + e.what());
    }
  }
}

// The options away from their defaults; a file without them loads anywhere as before.
void WriteOptions(IniFile& ini, const std::string& section, const engine::ResizeOptions& options) {
  const engine::ResizeOptions defaults;
  for (const engine::OptionKey& option : engine::OptionKeys()) {
    const std::string value = option.format(options);
    if (value != option.format(defaults)) ini.WriteString(section, option.key, value);
  }
}

template <typename Row, std::size_t N>
std::vector<Row> Load(const std::string& path, const std::array<Field<Row>, N>& fields,
                      const char* default_value, const char* row_kind) {
  const IniFile ini = IniFile::Load(path);
  std::vector<Row> rows;
  for (const std::string& section : ini.SectionNames()) {
    Row row;
    for (const Field<Row>& field : fields) {
      std::string& value = row.*field.member;
      value = ini.ReadString(section, field.key, field.optional ? "" : default_value);
      if (field.check != nullptr && !field.check(value)) {
        throw ListFileError(path + ": " + RowName(field.key, row_kind, rows.size(), section) +
                            " is '" + value + "': " + field.rule);
      }
    }
    if constexpr (std::is_same_v<Row, engine::ResizeEntry>) {
      ReadOptions(ini, path, rows.size(), section, row.options);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every value is checked before anything is written, so a refused row leaves the file untouched.
template <typename Row, std::size_t N>
void Save(const std::string& path, const std::vector<Row>& rows,
          const std::array<Field<Row>, N>& fields, const char* section_prefix,
          const char* row_kind) {
  IniFile ini;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string section = section_prefix + std::to_string(i);
    for (const Field<Row>& field : fields) {
      const std::string& value = rows[i].*field.member;
      if (field.optional && value.empty()) continue;
      if (const char* reason = IniFile::UnstorableReason(value)) {
        throw ListFileError("Unable to write to " + path + ": " +
                            RowName(field.key, row_kind, i, section) + " " + reason);
      }
      ini.WriteString(section, field.key, value);
    }
    if constexpr (std::is_same_v<Row, engine::ResizeEntry>)
      WriteOptions(ini, section, rows[i].options);
  }
  ini.Save(path);
}

}  // namespace

std::vector<engine::PhotoEntry> LoadPhotoList(const std::string& path) {
  return Load(path, kPhotoFields, kPhotoDefault, "photo");
}

std::vector<engine::ResizeEntry> LoadResizeList(const std::string& path) {
  return Load(path, kResizeFields, kResizeDefault, "resize");
}

void SavePhotoList(const std::string& path, const std::vector<engine::PhotoEntry>& rows) {
  Save(path, rows, kPhotoFields, kPhotoSection, "photo");
}

void SaveResizeList(const std::string& path, const std::vector<engine::ResizeEntry>& rows) {
  Save(path, rows, kResizeFields, kResizeSection, "resize");
}

}  // namespace pixtrel::lists
