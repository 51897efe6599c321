/*
 * Collects named assets and packs them into one binary bundle: a fixed header, a table of
 * contents, then the stored payloads back to back. Entries pile up through add, build turns them
 * into bytes without changing them, and writeFile puts the result of build on disk. The
 * AssetEncode functions are independent of the writer and hold no state; each turns one kind of
 * asset into a byte string that can be handed to add as a payload. Their fields carry no tags, so
 * a reader must consume them in exactly the order written here.
 */
#include "tools/lib-bundlepack/BundleWriter.h"

#include <lz4.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/BinaryStream.h"

namespace {
// Changes ASCII letters only, so the result does not depend on the locale and bytes of multibyte
// characters pass through untouched.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
}  // namespace

// Names are unique ignoring ASCII case. Adding "UI/Icon" after "ui/icon" replaces the earlier
// kind, payload and compress flag but keeps its position, so the order of the table stays that of
// first insertion.
void BundleWriter::add(std::string name, AssetKind kind, std::string payload, bool compress) {
    name = lower(std::move(name));
    for (auto& e : entries_) {
        if (e.name == name) {
            e = Item{std::move(name), kind, std::move(payload), compress};
            return;
        }
    }
    entries_.push_back(Item{std::move(name), kind, std::move(payload), compress});
}

std::string BundleWriter::build() const {
    ByteWriter toc, data;
    for (const auto& e : entries_) {
        std::string stored = e.payload;
        uint8_t compression = 0;
        // An empty payload skips compression and gets a table entry with both sizes 0.
        if (e.compress && !e.payload.empty()) {
            // LZ4_compressBound gives the worst-case output size, so even incompressible input
            // fits; the surplus is cut off once the real size is known.
            std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(e.payload.size()))),
                               '\0');
            int n = LZ4_compress_default(e.payload.data(), packed.data(), static_cast<int>(e.payload.size()),
                                         static_cast<int>(packed.size()));
            // Only worth it when it saves bytes.
            if (n > 0 && static_cast<size_t>(n) < e.payload.size()) {
                packed.resize(static_cast<size_t>(n));
                stored = std::move(packed);
                compression = 1;
            }
        }
        toc.str(e.name);
        toc.u8(static_cast<uint8_t>(e.kind));
        toc.u8(compression);
        toc.u16(0);
        // The offset counts from the start of the data section and must be read before this
        // payload is appended. With stored sizes 400 and 250, the two entries get offsets 0 and
        // 400.
        toc.u64(data.size());
        // Stored size comes first, then original size. A 1000-byte payload packed to 400 records
        // 400 and 1000; an uncompressed one records the same number twice.
        toc.u32(static_cast<uint32_t>(stored.size()));
        toc.u32(static_cast<uint32_t>(e.payload.size()));
        // The checksum covers the stored bytes, so it has to be checked before decompression, not
        // after.
        toc.u32(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()))));
        data.bytes(stored);
    }
    ByteWriter out;
    out.bytes(std::string_view(AssetBundle::kMagic, 4));
    out.u32(AssetBundle::kVersion);
    out.u32(static_cast<uint32_t>(entries_.size()));
    out.u32(static_cast<uint32_t>(toc.size()));
    // This checksum covers the table alone, not the header fields around it.
    out.u32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(toc.data().data()), static_cast<uInt>(toc.size()))));
    out.u32(0);
    // Position in the file where the payloads begin; adding an entry's offset to it locates that
    // payload. The header fields written here take 32 bytes, so a 100-byte table puts the data at
    // 132. Adding a header field means changing kHeaderSize too.
    out.u64(AssetBundle::kHeaderSize + toc.size());
    out.bytes(toc.data());
    out.bytes(data.data());
    return out.take();
}

// An existing file is overwritten. A failure to create the folder is not reported by itself but
// shows up when the stream cannot open. The error pointer may be null.
bool BundleWriter::writeFile(const std::string& path, std::string* error) const {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = build();
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace AssetEncode {

namespace {
// The type byte tells the reader which value layout follows, so a new type needs its own case here
// and a matching one in the reader. Vector lengths take one byte, list lengths four.
void writeProperty(ByteWriter& w, const TemplateProperty& p) {
    w.str(p.name);
    w.u8(static_cast<uint8_t>(p.type));
    switch (p.type) {
        case TemplatePropertyType::Bool:
            w.u8(p.b ? 1 : 0);
            break;
        case TemplatePropertyType::Int:
        case TemplatePropertyType::ObjectRef:
            w.i32(p.i);
            break;
        case TemplatePropertyType::Float:
            w.f32(p.f);
            break;
        case TemplatePropertyType::String:
        case TemplatePropertyType::AssetRef:
            w.str(p.s);
            break;
        case TemplatePropertyType::Vector:
            w.u8(static_cast<uint8_t>(p.v.size()));
            for (float f : p.v) w.f32(f);
            break;
        case TemplatePropertyType::ObjectRefList:
            w.u32(static_cast<uint32_t>(p.refs.size()));
            for (int32_t r : p.refs) w.i32(r);
            break;
        case TemplatePropertyType::StringList:
            w.u32(static_cast<uint32_t>(p.strings.size()));
            for (const auto& s : p.strings) w.str(s);
            break;
    }
}

// Writes the tree depth first, numbering nodes as they are written, so a parent always precedes
// its children. For root A with children B and C, and D under B, the order is A=0, B=1, D=2, C=3
// with parents -1, 0, 1, 0.
void writeNode(ByteWriter& w, const TemplateNode& n, int32_t parent, uint32_t& count) {
    const int32_t self = static_cast<int32_t>(count++);
    w.i32(parent);
    w.str(n.name);
    w.u8(static_cast<uint8_t>(n.layer));
    w.u8(n.active ? 1 : 0);
    for (float f : n.position) w.f32(f);
    for (float f : n.rotation) w.f32(f);
    for (float f : n.scale) w.f32(f);
    w.u16(static_cast<uint16_t>(n.components.size()));
    for (const auto& c : n.components) {
        w.str(c.type);
        w.u16(static_cast<uint16_t>(c.properties.size()));
        for (const auto& p : c.properties) writeProperty(w, p);
    }
    for (const auto& child : n.children) writeNode(w, child, self, count);
}
}  // namespace

std::string Template(const std::vector<TemplateNode>& roots) {
    ByteWriter w;
    // Reserves room for the node count, which is known only after the walk and is patched in at
    // offset 0.
    w.u32(0);
    uint32_t count = 0;
    // The counter is shared by all roots, so indices run on across trees; -1 marks a node without
    // a parent.
    for (const auto& r : roots) writeNode(w, r, -1, count);
    w.patchU32(0, count);
    return w.take();
}

std::string Shader(const std::string& name, int renderQueue,
                   const std::vector<std::pair<std::string, uint8_t>>& properties) {
    ByteWriter w;
    w.str(name);
    w.i32(renderQueue);
    w.u32(static_cast<uint32_t>(properties.size()));
    for (const auto& [n, t] : properties) {
        w.str(n);
        w.u8(t);
    }
    return w.take();
}

std::string ShaderVariants(const std::vector<std::pair<std::string, std::vector<std::string>>>& variants) {
    ByteWriter w;
    w.u32(static_cast<uint32_t>(variants.size()));
    for (const auto& [shader, keywords] : variants) {
        w.str(shader);
        w.u32(static_cast<uint32_t>(keywords.size()));
        for (const auto& k : keywords) w.str(k);
    }
    return w.take();
}

// The type of each property decides what follows its name: 1 writes only the first value, 2 the
// integer, 3 and 4 all values, 5 the texture name with its scale and offset. No value count is
// stored.
std::string Material(const std::string& shaderName, int renderQueue,
                     const std::vector<MaterialProperty>& props, const std::vector<std::string>& keywords) {
    ByteWriter w;
    w.str(shaderName);
    w.i32(renderQueue);
    w.u32(static_cast<uint32_t>(props.size()));
    for (const auto& p : props) {
        w.str(p.name);
        w.u8(p.type);
        if (p.type == 1) w.f32(p.values[0]);
        if (p.type == 2) w.i32(p.intValue);
        if (p.type == 3 || p.type == 4)
            for (float f : p.values) w.f32(f);
        if (p.type == 5) {
            w.str(p.texture);
            for (float f : p.scaleOffset) w.f32(f);
        }
    }
    w.u32(static_cast<uint32_t>(keywords.size()));
    for (const auto& k : keywords) w.str(k);
    return w.take();
}

// The image file is embedded as it is, without a length, so it runs to the end of the payload.
std::string TextureImage(const std::string& fileBytes, uint8_t wrapMode) {
    ByteWriter w;
    w.u8(wrapMode);
    w.u8(0);
    w.bytes(fileBytes);
    return w.take();
}

std::string SpriteAtlas(const std::string& tag, const std::string& textureAsset,
                        const std::vector<SpriteRecord>& sprites) {
    ByteWriter w;
    w.str(tag);
    w.str(textureAsset);
    w.u32(static_cast<uint32_t>(sprites.size()));
    for (const auto& s : sprites) {
        w.str(s.name);
        for (float f : s.rect) w.f32(f);
        for (float f : s.pivot) w.f32(f);
    }
    return w.take();
}

// Bundle and dependency names are written as given; unlike add, nothing here lowercases them.
std::string Manifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    ByteWriter w;
    w.u32(static_cast<uint32_t>(bundles.size()));
    for (const auto& [name, deps] : bundles) {
        w.str(name);
        w.u32(static_cast<uint32_t>(deps.size()));
        for (const auto& d : deps) w.str(d);
    }
    return w.take();
}

// The bytes follow the type name without a length and take up the rest of the payload.
std::string Data(const std::string& typeName, const std::string& bytes) {
    ByteWriter w;
    w.str(typeName);
    w.bytes(bytes);
    return w.take();
}

}  // namespace AssetEncode
