#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace quorvane::service {

/// An SQLite file. Each statement is on disk when it returns; failures throw. Used from one thread.
class Database {
 public:
  using Parameter = std::variant<int64_t, std::string_view>;
  using Parameters = std::initializer_list<Parameter>;

  struct Row {
    std::vector<std::string> columns;

    [[nodiscard]] const std::string& text(size_t column) const { return columns.at(column); }
    [[nodiscard]] int64_t integer(size_t column) const;
  };

  /// SQL text. Only a literal converts to it, so values can reach a statement only as parameters.
  struct Sql {
    consteval Sql(const char* literal) : text(literal) {}  // NOLINT(google-explicit-constructor)
    const char* text;
  };

  explicit Database(const std::filesystem::path& file);

  std::vector<Row> run(Sql statement, Parameters parameters = {});
  [[nodiscard]] std::optional<Row> first(Sql statement, Parameters parameters);
  /// Several statements, such as a schema.
  void runScript(Sql script);

 private:
  void check(bool succeeded) const;

  std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection_;
};

}  // namespace quorvane::service
