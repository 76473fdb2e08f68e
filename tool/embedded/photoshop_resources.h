#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Photoshop image resources, as JPEG's APP13 segments, TIFF's tag 34377 and
// a PSD file's image resource section hold them: a list of blocks, each with a signature ("8BIM"), an id, a
// Pascal-string name and its data. Resources that are not changed keep their
// bytes.
class PhotoshopResources {
public:
    static constexpr std::uint16_t kIptc = 0x0404;        // the IPTC-IIM record
    static constexpr std::uint16_t kIptcDigest = 0x0425;  // the MD5 digest of that record
    static constexpr std::uint16_t kXmp = 0x0424;         // an XMP packet, where PSD keeps it

    PhotoshopResources() = default;
    // Throws EmbeddedError when the bytes are not such a list, or hold one of
    // the ids above twice.
    explicit PhotoshopResources(std::string_view bytes);

    // The data of the 8BIM resource with this id.
    std::optional<std::string> Find(std::uint16_t id) const;
    // Gives the resource with this id new data, or adds it at the end.
    void Set(std::uint16_t id, const std::string& data);
    void Remove(std::uint16_t id);

    // How many 8BIM resources have this id.
    std::size_t Count(std::uint16_t id) const;
    // The 8BIM resource with this id taken out: its data, and how many of the
    // other resources (those Others lists) came before it.
    struct Taken {
        std::string data;
        std::size_t othersBefore = 0;
    };
    std::optional<Taken> Take(std::uint16_t id);
    // Puts a new 8BIM resource where one was taken: before the other resource
    // that then followed it, or at the end. A last resource that lacks its
    // pad stays last, as stored, so that taking the new one out again gives
    // the same bytes.
    void Put(std::uint16_t id, const std::string& data, std::size_t othersBefore);

    bool Empty() const { return _resources.empty(); }
    std::string Bytes() const;

    // Every resource but those with the ids above, as signature, id, name and
    // data: what a rewrite must leave alone.
    std::vector<std::string> Others() const;

private:
    struct Resource {
        std::string signature;
        std::uint16_t id = 0;
        std::string name;  // the Pascal string with its padding, as stored
        std::string data;
        std::string stored;  // the whole resource as it was, empty once changed
    };
    Resource* Find8bim(std::uint16_t id);
    // A new 8BIM resource, without a name.
    static Resource New8bim(std::uint16_t id, const std::string& data);
    static bool IsOther(const Resource& resource);

    std::vector<Resource> _resources;
    std::string _tail;  // zero padding after the last resource
};
