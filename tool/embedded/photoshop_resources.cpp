#include "photoshop_resources.h"

#include <algorithm>
#include <iterator>

#include "bytes.h"
#include "container.h"

namespace {

const std::string_view kSignatures[] = {"8BIM", "PHUT", "AgHg", "DCSR", "MeSa"};

bool IsSignature(std::string_view bytes) {
    return std::find(std::begin(kSignatures), std::end(kSignatures), bytes) != std::end(kSignatures);
}

}  // namespace

PhotoshopResources::PhotoshopResources(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4 || !IsSignature(bytes.substr(at, 4))) {
            if (bytes.find_first_not_of('\0', at) == std::string_view::npos) {
                _tail = std::string(bytes.substr(at));
                break;
            }
            throw EmbeddedError("its Photoshop resources are damaged");
        }
        Resource resource;
        const std::size_t start = at;
        resource.signature = std::string(bytes.substr(at, 4));
        if (bytes.size() - at < 7) throw EmbeddedError("its Photoshop resources are cut short");
        resource.id = static_cast<std::uint16_t>(Big16(bytes, at + 4));
        const std::size_t nameLength = (static_cast<unsigned char>(bytes[at + 6]) + 2) & ~std::size_t{1};
        at += 6;
        if (bytes.size() - at < nameLength + 4) throw EmbeddedError("its Photoshop resources are cut short");
        resource.name = std::string(bytes.substr(at, nameLength));
        at += nameLength;
        const std::uint32_t size = Big32(bytes, at);
        at += 4;
        if (bytes.size() - at < size) throw EmbeddedError("its Photoshop resources are cut short");
        resource.data = std::string(bytes.substr(at, size));
        at += size;
        // The data is padded to an even length; the last resource's pad may be missing.
        if (size % 2 && at < bytes.size()) ++at;
        resource.stored = std::string(bytes.substr(start, at - start));
        _resources.push_back(std::move(resource));
    }
    for (const std::uint16_t id : {kIptc, kIptcDigest})
        if (std::count_if(_resources.begin(), _resources.end(),
                          [id](const Resource& r) { return r.signature == "8BIM" && r.id == id; }) > 1)
            throw EmbeddedError("its Photoshop resources hold an IPTC record or digest twice");
}

PhotoshopResources::Resource* PhotoshopResources::Find8bim(std::uint16_t id) {
    for (Resource& resource : _resources)
        if (resource.signature == "8BIM" && resource.id == id) return &resource;
    return nullptr;
}

std::optional<std::string> PhotoshopResources::Find(std::uint16_t id) const {
    for (const Resource& resource : _resources)
        if (resource.signature == "8BIM" && resource.id == id) return resource.data;
    return std::nullopt;
}

void PhotoshopResources::Set(std::uint16_t id, const std::string& data) {
    if (Resource* resource = Find8bim(id)) {
        if (resource->data == data) return;
        resource->data = data;
        resource->stored.clear();
        return;
    }
    _resources.push_back(New8bim(id, data));
}

PhotoshopResources::Resource PhotoshopResources::New8bim(std::uint16_t id, const std::string& data) {
    return Resource{"8BIM", id, std::string(2, '\0'), data, {}};
}

void PhotoshopResources::Remove(std::uint16_t id) {
    _resources.erase(std::remove_if(_resources.begin(), _resources.end(),
                                    [id](const Resource& r) { return r.signature == "8BIM" && r.id == id; }),
                     _resources.end());
}

std::string PhotoshopResources::Bytes() const {
    std::string out;
    for (const Resource& resource : _resources) {
        // A resource that lost its pad at the end gets it back when others follow.
        if (out.size() % 2) out += '\0';
        if (!resource.stored.empty()) {
            out += resource.stored;
            continue;
        }
        out += resource.signature;
        AppendBig16(out, resource.id);
        out += resource.name;
        AppendBig32(out, static_cast<std::uint32_t>(resource.data.size()));
        out += resource.data;
        if (resource.data.size() % 2) out += '\0';
    }
    return out + _tail;
}

std::size_t PhotoshopResources::Count(std::uint16_t id) const {
    return static_cast<std::size_t>(std::count_if(
        _resources.begin(), _resources.end(), [id](const Resource& r) { return r.signature == "8BIM" && r.id == id; }));
}

bool PhotoshopResources::IsOther(const Resource& resource) {
    return resource.signature != "8BIM" || (resource.id != kIptc && resource.id != kIptcDigest);
}

std::optional<PhotoshopResources::Taken> PhotoshopResources::Take(std::uint16_t id) {
    Taken taken;
    for (auto resource = _resources.begin(); resource != _resources.end(); ++resource) {
        if (resource->signature != "8BIM" || resource->id != id) {
            if (IsOther(*resource)) ++taken.othersBefore;
            continue;
        }
        taken.data = std::move(resource->data);
        _resources.erase(resource);
        return taken;
    }
    return std::nullopt;
}

void PhotoshopResources::Put(std::uint16_t id, const std::string& data, std::size_t othersBefore) {
    auto at = _resources.begin();
    for (std::size_t others = 0; at != _resources.end(); ++at)
        if (IsOther(*at) && others++ == othersBefore) break;
    // Stored without its pad (odd in length), the last resource gains none.
    if (at == _resources.end() && at != _resources.begin() && std::prev(at)->stored.size() % 2) --at;
    _resources.insert(at, New8bim(id, data));
}

std::vector<std::string> PhotoshopResources::Others() const {
    std::vector<std::string> others;
    for (const Resource& resource : _resources) {
        if (!IsOther(resource)) continue;
        std::string described = resource.signature;
        AppendBig16(described, resource.id);
        others.push_back(described + resource.name + resource.data);
    }
    return others;
}
