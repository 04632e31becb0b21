// The vault on Linux: the session's Secret Service through libsecret, with a
// schema of two attributes, the service and the account.
#include <libsecret/secret.h>

#include "platform/gobject_ptr.h"
#include "host/vault.h"

namespace tarvo {
namespace {

// No Secret Service on the bus (or no bus): nothing can be read or kept
// there. Every other error is a refusal of a vault that answered.
bool unreachable(const GError* error) {
    if (error->domain == G_DBUS_ERROR) {
        if (g_dbus_error_is_remote_error(error)) {
            GCharPtr remote(g_dbus_error_get_remote_error(error));
            const std::string_view name(remote ? remote.get() : "");
            return name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                   name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
                   name.rfind("org.freedesktop.DBus.Error.Spawn", 0) == 0;
        }
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
                return true;
            default:
                return false;
        }
    }
    // Finding, starting (dbus-launch) or opening the session bus fails with
    // an I/O or a spawn error.
    if (error->domain == G_SPAWN_ERROR) return true;
    return error->domain == G_IO_ERROR && error->code != G_IO_ERROR_CANCELLED;
}

VaultStatus status_of(GError* raw) {
    GErrorPtr error(raw);
    return unreachable(error.get()) ? VaultStatus::Unreachable : VaultStatus::Failed;
}

struct SchemaUnref {
    void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// The items found, owned.
struct ItemList {
    GList* items = nullptr;
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// The vault is called from command tasks, never from the window's loop: an
// unlock prompt may stay open for as long as the user lets it.
class SecretServiceVault final : public Vault {
public:
    explicit SecretServiceVault(const std::string& schema_name)
        : schema_(secret_schema_new(schema_name.c_str(), SECRET_SCHEMA_NONE, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
                                    "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {}

    VaultRead read(const CredentialName& name) override {
        ItemList found;
        if (const VaultStatus status = search(name, SECRET_SEARCH_LOAD_SECRETS, found); status != VaultStatus::Ok)
            return {status, {}};
        if (!found.items) return {VaultStatus::Missing, {}};
        auto* item = static_cast<SecretItem*>(found.items->data);
        // A login left locked (the prompt dismissed) exists but cannot be read.
        if (secret_item_get_locked(item)) return {VaultStatus::Failed, {}};
        std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
        if (!value) return {VaultStatus::Failed, {}};
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        std::string secret(bytes ? bytes : "", bytes ? length : 0);
        // A secret that is not text was not written by this program.
        if (!utf16_units(secret)) return {VaultStatus::Failed, {}};
        return {VaultStatus::Ok, std::move(secret)};
    }

    VaultStatus remove(const CredentialName& name) override {
        ItemList found;
        if (const VaultStatus status = search(name, SECRET_SEARCH_ALL, found); status != VaultStatus::Ok)
            return status;
        if (!found.items) return VaultStatus::Missing;
        // A locked item cannot be deleted: the removal is not done.
        for (GList* at = found.items; at; at = at->next)
            if (secret_item_get_locked(static_cast<SecretItem*>(at->data))) return VaultStatus::Failed;
        for (GList* at = found.items; at; at = at->next) {
            GError* error = nullptr;
            if (!secret_item_delete_sync(static_cast<SecretItem*>(at->data), nullptr, &error))
                return error ? status_of(error) : VaultStatus::Failed;
        }
        return VaultStatus::Ok;
    }

private:
    // The items of (service, account), unlocked where the user agrees. A
    // Secret Service that cannot be reached or started holds nothing.
    // gnome-keyring's search finds nothing at all in a locked collection, so
    // an empty answer means "nothing saved" only once the collection the
    // login is kept in is open: a locked one is unlocked through the Secret
    // Service (the system's own prompt), and one that stays locked is a
    // failure, never an absence.
    VaultStatus search(const CredentialName& name, SecretSearchFlags flags, ItemList& found) {
        GError* error = nullptr;
        GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
        if (error || !service) {
            GErrorPtr owned(error);
            return VaultStatus::Unreachable;
        }
        if (const VaultStatus status = find(service.get(), name, flags, found); status != VaultStatus::Ok || found.items)
            return status;
        bool unlocked = false;
        if (const VaultStatus status = open_default_collection(service.get(), unlocked); status != VaultStatus::Ok)
            return status;
        return unlocked ? find(service.get(), name, flags, found) : VaultStatus::Ok;
    }

    VaultStatus find(SecretService* service, const CredentialName& name, SecretSearchFlags flags, ItemList& found) {
        std::unique_ptr<GHashTable, HashTableUnref> attributes(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(name.service.c_str()));
        g_hash_table_insert(attributes.get(), const_cast<char*>("account"), const_cast<char*>(name.account.c_str()));
        GError* error = nullptr;
        found.items = secret_service_search_sync(service, schema_.get(), attributes.get(),
                                                 static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_UNLOCK), nullptr,
                                                 &error);
        if (error) return status_of(error);
        return VaultStatus::Ok;
    }

    // Ok when the default collection (where the login is written) is open or
    // does not exist; `unlocked` when it was locked and the user opened it.
    static VaultStatus open_default_collection(SecretService* service, bool& unlocked) {
        GError* error = nullptr;
        GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
            service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
        if (error) return status_of(error);
        if (!collection || !secret_collection_get_locked(collection.get())) return VaultStatus::Ok;
        GList* objects = g_list_append(nullptr, collection.get());
        GList* opened = nullptr;
        secret_service_unlock_sync(service, objects, nullptr, &opened, &error);
        g_list_free(objects);
        const bool open = opened != nullptr;
        g_list_free_full(opened, g_object_unref);
        if (error) return status_of(error);
        if (!open) return VaultStatus::Failed;  // the prompt was dismissed
        unlocked = true;
        return VaultStatus::Ok;
    }

    VaultStatus write_secret(const CredentialName& name, std::string_view secret) override {
        GError* error = nullptr;
        const std::string text(secret);
        const std::string label = "Login salvo do Tarvo (" + name.service + ")";
        const gboolean stored = secret_password_store_sync(schema_.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           text.c_str(), nullptr, &error, "service",
                                                           name.service.c_str(), "account", name.account.c_str(),
                                                           nullptr);
        if (error) return status_of(error);
        return stored ? VaultStatus::Ok : VaultStatus::Failed;
    }

    std::unique_ptr<SecretSchema, SchemaUnref> schema_;
};

}  // namespace

std::shared_ptr<Vault> make_secret_service_vault(std::string schema_name) {
    return std::make_shared<SecretServiceVault>(schema_name);
}

}  // namespace tarvo
