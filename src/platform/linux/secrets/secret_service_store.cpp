// The key store behind the desktop's Secret Service, through libsecret.
#include <libsecret/secret.h>

#include <memory>

#include "platform/secret_store.h"

namespace quorvane::platform {
namespace {

constexpr const char* kContentType = "application/octet-stream";

const SecretSchema* schema() {
  static const SecretSchema kSchema = {.name = "com.quorvane.Secret",
                                       .flags = SECRET_SCHEMA_NONE,
                                       .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                      {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &kSchema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct TableFree {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ObjectFree {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ValueFree {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using Error = std::unique_ptr<GError, ErrorFree>;

std::unique_ptr<GHashTable, TableFree> attributesFor(const std::string& service, const std::string& account) {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return std::unique_ptr<GHashTable, TableFree>(table);
}

class SecretServiceStore final : public SecretStore {
 public:
  SecretLookup find(const std::string& service, const std::string& account) override {
    GError* raw = nullptr;
    std::unique_ptr<SecretService, ObjectFree> secrets(
        secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    if (raw != nullptr || !secrets) return unavailable(raw);
    const auto attributes = attributesFor(service, account);
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GList* items =
        secret_service_search_sync(secrets.get(), schema(), attributes.get(), flags, nullptr, &raw);
    if (raw != nullptr) return unavailable(raw);
    if (items == nullptr) return {.outcome = SecretLookup::Outcome::Missing};
    SecretLookup found = read(static_cast<SecretItem*>(items->data));
    g_list_free_full(items, g_object_unref);
    return found;
  }

  bool store(const std::string& service, const std::string& account, ByteView secret) override {
    std::unique_ptr<SecretValue, ValueFree> value(secret_value_new(
        reinterpret_cast<const gchar*>(secret.data()), static_cast<gssize>(secret.size()), kContentType));
    GError* raw = nullptr;
    const std::string label = "Quorvane: " + service;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &raw, "service",
        service.c_str(), "account", account.c_str(), nullptr);
    const Error error(raw);
    return stored == TRUE && !error;
  }

  bool remove(const std::string& service, const std::string& account) override {
    GError* raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    const Error error(raw);
    return !error;
  }

 private:
  static SecretLookup unavailable(GError* raw) {
    const Error error(raw);
    return {.outcome = SecretLookup::Outcome::Unavailable};
  }

  // An item that stays locked, or whose secret did not come, exists all the same.
  static SecretLookup read(SecretItem* item) {
    if (secret_item_get_locked(item) == TRUE) return {.outcome = SecretLookup::Outcome::Unavailable};
    std::unique_ptr<SecretValue, ValueFree> value(secret_item_get_secret(item));
    if (!value) return {.outcome = SecretLookup::Outcome::Unavailable};
    gsize length = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(secret_value_get(value.get(), &length));
    return {.outcome = SecretLookup::Outcome::Found, .secret = Bytes(data, data + length)};
  }
};

}  // namespace

std::unique_ptr<SecretStore> openSecretStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace quorvane::platform
