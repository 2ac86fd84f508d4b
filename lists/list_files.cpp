#include "lists/list_files.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lists/ini_file.h"

namespace pixtrel::lists {

namespace {

constexpr const char* kPhotoSection = "PhotoSection";
constexpr const char* kResizeSection = "ResizeSection";
constexpr const char* kPhotoDefault = "invalid";
constexpr const char* kResizeDefault = "1";

using PhotoField = std::pair<const char*, std::string engine::PhotoEntry::*>;
constexpr std::array<PhotoField, 2> kPhotoFields{{
    {"Photo", &engine::PhotoEntry::name},
    {"Path", &engine::PhotoEntry::path},
}};

// In the order the keys are written.
using ResizeField = std::pair<const char*, std::string engine::ResizeEntry::*>;
constexpr std::array<ResizeField, 8> kResizeFields{{
    {"Width", &engine::ResizeEntry::width},
    {"Height", &engine::ResizeEntry::height},
    {"SameSizeAsTheOriginalPhoto", &engine::ResizeEntry::same_size},
    {"KeepAspectRatio", &engine::ResizeEntry::keep_aspect},
    {"SaveToOriginalPhotoDirectory", &engine::ResizeEntry::save_to_original},
    {"SavePath", &engine::ResizeEntry::save_path},
    {"SameFileFormatAsTheOriginalPhoto", &engine::ResizeEntry::same_format},
    {"FileFormat", &engine::ResizeEntry::file_format},
}};

std::string RowName(const char* row_kind, std::size_t index, const std::string& section) {
  return std::string(row_kind) + " row " + std::to_string(index + 1) + " (" + section + ")";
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
      throw ListFileError(path + ": " + RowName("resize", index, section) + ": invalid " +
                          option.key + " value '" + value + "', " + e.what());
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
std::vector<Row> Load(const std::string& path,
                      const std::array<std::pair<const char*, std::string Row::*>, N>& fields,
                      const char* default_value) {
  const IniFile ini = IniFile::Load(path);
  std::vector<Row> rows;
  for (const std::string& section : ini.SectionNames()) {
    Row row;
    for (const auto& [key, member] : fields)
      row.*member = ini.ReadString(section, key, default_value);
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
          const std::array<std::pair<const char*, std::string Row::*>, N>& fields,
          const char* section_prefix, const char* row_kind) {
  IniFile ini;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string section = section_prefix + std::to_string(i);
    for (const auto& [key, member] : fields) {
      const std::string& value = rows[i].*member;
      if (const char* reason = IniFile::UnstorableReason(value)) {
        throw ListFileError("Unable to write to " + path + ": the " + key + " of " +
                            RowName(row_kind, i, section) + " " + reason);
      }
      ini.WriteString(section, key, value);
    }
    if constexpr (std::is_same_v<Row, engine::ResizeEntry>)
      WriteOptions(ini, section, rows[i].options);
  }
  ini.Save(path);
}

}  // namespace

std::vector<engine::PhotoEntry> LoadPhotoList(const std::string& path) {
  return Load<engine::PhotoEntry>(path, kPhotoFields, kPhotoDefault);
}

std::vector<engine::ResizeEntry> LoadResizeList(const std::string& path) {
  return Load<engine::ResizeEntry>(path, kResizeFields, kResizeDefault);
}

void SavePhotoList(const std::string& path, const std::vector<engine::PhotoEntry>& rows) {
  Save(path, rows, kPhotoFields, kPhotoSection, "photo");
}

void SaveResizeList(const std::string& path, const std::vector<engine::ResizeEntry>& rows) {
  Save(path, rows, kResizeFields, kResizeSection, "resize");
}

}  // namespace pixtrel::lists
