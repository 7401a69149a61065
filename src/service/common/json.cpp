/*
 * Parses JSON from text and reads single fields out of it. A flat scan checks the depth before the
 * recursive work begins. parseJson reports bad text as nothing, while parseRequest turns it into a
 * Refusal; the field readers fall back to an empty value when a key is missing or has the wrong
 * type.
 */
#include "service/common/json.h"

#include "base/text.h"
#include "service/common/refusal.h"

namespace quorvane::service {
namespace {

/// Copying and printing a document recurse, so its depth must not be the sender's choice.
constexpr int kMaxDepth = 32;

bool nestsTooDeeply(std::string_view text) {
  int depth = 0;
  bool inString = false;
  // Stops as soon as the limit is passed: 32 open brackets are accepted, the 33rd is not.
  for (size_t i = 0; i < text.size() && depth <= kMaxDepth; ++i) {
    const char c = text[i];
    if (c == '"') inString = !inString;
    // Skips the escaped character, so that \" does not end the string and brackets after it are
    // not counted.
    if (inString && c == '\\') ++i;
    if (!inString && (c == '[' || c == '{')) ++depth;
    // A stray closing bracket can take the depth below zero; the parser rejects such text anyway.
    if (!inString && (c == ']' || c == '}')) --depth;
  }
  return depth > kMaxDepth;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (nestsTooDeeply(text)) return std::nullopt;
  // Without exceptions, a syntax error yields a discarded value, which is tested next.
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::nullopt;
  return std::make_optional(std::move(document));
}

Json parseRequest(std::string_view text) {
  std::optional<Json> document = parseJson(text);
  if (!document || !document->is_object()) throw Refusal(Status::BadRequest, "请求格式错误");
  return std::move(*document);
}

std::string textField(const Json& object, const char* key, size_t maxBytes) {
  const auto field = object.find(key);
  if (field == object.end() || !field->is_string()) return {};
  const auto& text = field->get_ref<const std::string&>();
  // The limit counts bytes, not characters: 512 bytes hold 170 Chinese characters of three bytes
  // each.
  if (text.size() > maxBytes) throw Refusal(Status::BadRequest, concat("字段过长：", key));
  return text;
}

int64_t integerField(const Json& object, const char* key) {
  const auto field = object.find(key);
  // Neither 1.0 nor "5" is a JSON integer, so both give 0.
  return field != object.end() && field->is_number_integer() ? field->get<int64_t>() : 0;
}

bool flagField(const Json& object, const char* key) {
  const auto field = object.find(key);
  return field != object.end() && *field == true;
}

}  // namespace quorvane::service
