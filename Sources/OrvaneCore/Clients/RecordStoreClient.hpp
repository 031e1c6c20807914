#pragma once

// The pattern every store client follows: `load` and `save` of one record in one file of the
// product folder, registered in the dependency registry with a live, a preview and a test value.

// The store templates encode and decode their records, so they need the whole JSON header.
#include "Base/Json.hpp"
#include "OrvaneCore/Clients/JsonFileStore.hpp"
#include "OrvaneCore/Clients/SaveSequence.hpp"
#include "OrvaneCore/Clients/SupportFolder.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/LockIsolated.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A string literal as a template argument, so each store is a type of its own.
template <std::size_t N>
struct StoreLiteral {
    constexpr StoreLiteral(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
    char chars[N]{};
};

template <class RecordType, StoreLiteral Name, StoreLiteral FileName>
struct RecordStoreClient {
    using Record = RecordType;
    static constexpr std::string_view name = Name.view();
    static constexpr std::string_view fileName = FileName.view();

    std::function<std::optional<Record>()> load;
    std::function<void(const Record&)> save;
    // Orders the saves that effects make from snapshots of the record: take a ticket with the
    // snapshot, save through it. Copies of the client share it.
    std::shared_ptr<SaveSequence> sequence = std::make_shared<SaveSequence>();

    // Saves the record unless a snapshot taken later has been saved already.
    void saveInOrder(SaveSequence::Ticket ticket, const Record& record) const
    {
        sequence->run(ticket, [&] { save(record); });
    }

    // The live client, for readers outside the dependency registry.
    static const RecordStoreClient& live();
};

// A client on the given file, with its own serial writer.
template <class Client>
Client fileStoreClient(std::filesystem::path path)
{
    using Record = typename Client::Record;
    auto file = std::make_shared<JsonFileStore>(std::move(path));
    return Client{
        .load = [file] { return file->template load<Record>(); },
        .save = [file](const Record& record) { file->save(toJson(record)); },
    };
}

// The process's one client on the product folder's file, made at first use. Readers outside the
// registry (the model runners read the settings) use it too, so every save of a file goes
// through one writer.
template <class Client>
const Client& liveStoreClient()
{
    static const Client client = fileStoreClient<Client>(supportFileURL(Client::fileName));
    return client;
}

// Keeps the last saved record in memory; touches no file.
template <class Client>
Client memoryStoreClient()
{
    using Record = typename Client::Record;
    auto box = std::make_shared<LockIsolated<std::optional<Record>>>();
    return Client{
        .load = [box] { return box->value(); },
        .save = [box](const Record& record) { box->setValue(record); },
    };
}

// Reports "Unimplemented: '<Client>.<operation>'", then loads nothing and saves nothing.
template <class Client>
Client unimplementedStoreClient()
{
    using Record = typename Client::Record;
    const std::string name(Client::name);
    return Client{
        .load = unimplemented<std::optional<Record>>(name + ".load", std::nullopt),
        .save = unimplemented<void>(name + ".save"),
    };
}

template <class RecordType, StoreLiteral Name, StoreLiteral FileName>
const RecordStoreClient<RecordType, Name, FileName>& RecordStoreClient<RecordType, Name, FileName>::live()
{
    return liveStoreClient<RecordStoreClient>();
}

template <class RecordType, StoreLiteral Name, StoreLiteral FileName>
struct DependencyKey<RecordStoreClient<RecordType, Name, FileName>> {
    using Client = RecordStoreClient<RecordType, Name, FileName>;
    static Client liveValue() { return liveStoreClient<Client>(); }
    static Client previewValue() { return memoryStoreClient<Client>(); }
    static Client testValue() { return unimplementedStoreClient<Client>(); }
};

} // namespace orvane
