/*
 * Opens packed asset files, checks their table of contents and turns entries into engine objects
 * on demand. open validates the header and the whole table before a bundle enters the registry.
 * loadAsset then finds an entry by name, reads, checks and decompresses its payload, and build
 * makes the object, loading assets it names through resolve, which may reach into other open
 * bundles. A bundle refers only weakly to what it built: unload either destroys those objects or
 * hands them to the registry's orphan list, which unloadUnusedAssets clears except for held ones.
 */
#include "engine/AssetBundle.h"

#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/AssetBundleManifest.h"
#include "engine/BinaryStream.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Font.h"
#include "engine/MainThread.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshCodec.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateCodec.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"

namespace {

// Shared by every bundle. open lists bundles without owning them, so one goes away with its last
// shared_ptr. orphans are objects left alive by unload(false); held are objects that
// unloadUnusedAssets must spare.
struct Registry {
    std::vector<std::weak_ptr<AssetBundle>> open;
    std::vector<WeakRef<Object>> orphans;
    std::vector<WeakRef<Object>> held;
};
Registry& registry() {
    static Registry r;
    // Static, so the reset hook is added once, at the first use of the registry. An engine reset
    // then unloads every open bundle together with its objects.
    static bool hooked = [] {
        Engine::addResetHook([] { AssetBundle::unloadAll(); });
        return true;
    }();
    (void)hooked;
    return r;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // Only A to Z change; other bytes, such as those of accented UTF-8 letters, stay as they are.
    // Entry names must already be in this form, which is what lets find accept a name in mixed
    // case.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The object name of an asset: its file name without folder and extension.
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: "ui/play.tar.gz" gives "play.tar". A name whose only dot comes
    // first, such as ".cfg", is kept whole instead of becoming empty.
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

void destroyAsset(Object* o) {
    if (!o) return;
    Object::destroyImmediate(o);
}

}  // namespace

bool BundleOpenRequest::isDone() const {
    poll();
    return done_;
}

std::shared_ptr<AssetBundle> BundleOpenRequest::bundle() const {
    poll();
    return bundle_;
}

void BundleOpenRequest::poll() const {
    if (done_) return;
    // Set before the work, so the file is opened at most once, even after a failure or when poll
    // is entered again. The opening happens inside the first isDone or bundle call, which blocks
    // until it ends.
    done_ = true;
    bundle_ = AssetBundle::openFile(path_, &error_);
    if (!bundle_) EngineLog::error("Unable to open asset bundle " + path_ + ": " + error_);
}

std::unique_ptr<BundleOpenRequest> AssetBundle::openFileAsync(std::string path, int priority) {
    return std::make_unique<BundleOpenRequest>(std::move(path), priority);
}

std::shared_ptr<AssetBundle> AssetBundle::openFile(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    return open(f, {}, slash == std::string::npos ? path : path.substr(slash + 1), error);
}

std::shared_ptr<AssetBundle> AssetBundle::openMemory(std::string bytes, std::string* error) {
    return open(nullptr, std::move(bytes), "memory", error);
}

// Owns file from the call on; null means the bytes are in memory. The header and every table entry
// are checked before the bundle is registered, while payload checksums wait until an entry is
// read.
std::shared_ptr<AssetBundle> AssetBundle::open(std::FILE* file, std::string memory, std::string name,
                                               std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AssetBundle> {
        if (file) std::fclose(file);
        if (error) *error = why;
        return nullptr;
    };
    uint64_t size = memory.size();
    std::string header;
    if (file) {
        if (std::fseek(file, 0, SEEK_END) != 0) return fail("cannot seek");
        long end = std::ftell(file);
        if (end < 0) return fail("cannot seek");
        size = static_cast<uint64_t>(end);
        std::rewind(file);
    }
    if (size < kHeaderSize) return fail("shorter than the header");
    auto readAt = [&](uint64_t at, size_t n, std::string& out) {
        if (at > size || n > size - at) return false;
        if (!file) {
            out.assign(memory, static_cast<size_t>(at), n);
            return true;
        }
        out.resize(n);
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) return false;
        return std::fread(out.data(), 1, n, file) == n;
    };
    if (!readAt(0, kHeaderSize, header)) return fail("cannot read the header");
    ByteReader h(header);
    std::string_view magic = h.take(4);
    if (magic != std::string_view(kMagic, 4)) return fail("bad magic");
    const uint32_t version = h.u32();
    if (version != kVersion) return fail("unsupported version " + std::to_string(version));
    const uint32_t count = h.u32();
    const uint32_t tocSize = h.u32();
    const uint32_t tocCrc = h.u32();
    h.u32();  // flags, none defined
    const uint64_t dataOffset = h.u64();
    if (dataOffset != uint64_t{kHeaderSize} + tocSize)
        return fail("the table size and the data offset disagree");
    if (dataOffset > size) return fail("table of contents is cut short");
    std::string toc;
    if (!readAt(kHeaderSize, tocSize, toc)) return fail("table of contents is cut short");
    if (crc32(0, reinterpret_cast<const Bytef*>(toc.data()), static_cast<uInt>(toc.size())) != tocCrc)
        return fail("table of contents checksum mismatch");

    // From here a failed check also destroys b. Its file_ is still null then, so its destructor
    // does not close the file that fail has already closed.
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    b->name_ = std::move(name);
    b->size_ = size;
    b->dataOffset_ = dataOffset;
    ByteReader r(toc);
    const uint32_t n = count;
    // An entry takes 24 bytes after its name, and 28 leaves four for the name's part, so a
    // 280-byte table can list at most 10. Checked before reserve, which would otherwise allocate
    // for whatever count the header gives.
    if (n > toc.size() / 28) return fail("entry count does not fit the table");
    const uint64_t dataSize = size - dataOffset;
    b->entries_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        BundleEntry e;
        e.name = r.str();
        e.kind = static_cast<AssetKind>(r.u8());
        e.compression = r.u8();
        r.u16();
        e.offset = r.u64();
        e.storedSize = r.u32();
        e.rawSize = r.u32();
        e.crc = r.u32();
        if (!r.ok()) return fail("table of contents is cut short");
        const std::string at = "entry \"" + e.name + "\"";
        if (e.name.empty() || e.name != lower(e.name)) return fail(at + " is not a lower-case name");
        // The numeric range stands for the known kinds, so it relies on Font having the highest
        // value; a kind numbered above it is refused until this line changes.
        if (static_cast<uint8_t>(e.kind) < 1 ||
            static_cast<uint8_t>(e.kind) > static_cast<uint8_t>(AssetKind::Font))
            return fail(at + " has an unknown kind");
        if (e.compression > 1) return fail(at + " has an unknown compression");
        if (e.compression == 0 && e.rawSize != e.storedSize) return fail(at + " sizes disagree");
        if (e.rawSize > kMaxAssetBytes) return fail(at + " is too large");
        // offset counts from the start of the data, not of the file. Subtracting avoids a sum that
        // could wrap: with 1000 data bytes, offset 900 and stored size 200, 200 > 100 is refused.
        if (e.offset > dataSize || e.storedSize > dataSize - e.offset)
            return fail(at + " points past the end");
        if (!b->index_.emplace(e.name, b->entries_.size()).second) return fail(at + " appears twice");
        b->entries_.push_back(std::move(e));
    }
    if (!r.atEnd()) return fail("bytes after the last table entry");
    // Runs parallel to entries_: slot i refers to the object built from entry i and stays null
    // until that is loaded.
    b->loaded_.resize(b->entries_.size());
    b->file_ = file;
    b->memory_ = std::move(memory);
    registry().open.push_back(b);
    return b;
}

AssetBundle::~AssetBundle() {
    // Dropping the last shared_ptr leaves the loaded objects alive as orphans; destroying them
    // along with the bundle takes an explicit unload(true).
    if (!unloaded_) unload(false);
}

bool AssetBundle::isSceneBundle() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const BundleEntry& e) { return e.kind == AssetKind::Scene; });
}

std::vector<std::string> AssetBundle::allAssetNames() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.kind != AssetKind::Scene) out.push_back(e.name);
    }
    return out;
}

std::vector<std::string> AssetBundle::allScenePaths() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.kind == AssetKind::Scene) out.push_back(e.name);
    }
    return out;
}

const BundleEntry* AssetBundle::find(std::string_view name) const {
    // After unload no name is found, which also stops loadAsset, resolve and findLoadedAsset from
    // loading out of this bundle. The name lists still answer, since entries_ is kept.
    if (unloaded_) return nullptr;
    auto it = index_.find(lower(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

bool AssetBundle::readStored(const BundleEntry& e, std::string& out) const {
    const uint64_t at = dataOffset_ + e.offset;
    if (!file_) {
        if (at > memory_.size() || e.storedSize > memory_.size() - at) return false;
        out.assign(memory_, static_cast<size_t>(at), e.storedSize);
        return true;
    }
    out.resize(e.storedSize);
    if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) return false;
    return std::fread(out.data(), 1, e.storedSize, file_) == e.storedSize;
}

bool AssetBundle::readPayload(const BundleEntry& e, std::string& out, std::string* error) const {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (unloaded_) return fail("the bundle is unloaded");
    std::string stored;
    if (!readStored(e, stored)) return fail("cannot read the payload");
    if (crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())) != e.crc)
        return fail("payload checksum mismatch");
    if (e.compression == 0) {
        out = std::move(stored);
        return true;
    }
    out.resize(e.rawSize);
    if (stored.size() > static_cast<size_t>(INT32_MAX)) return fail("payload too large");
    int got = LZ4_decompress_safe(stored.data(), out.data(), static_cast<int>(stored.size()),
                                  static_cast<int>(e.rawSize));
    // LZ4 returns the number of bytes written, or a negative number for malformed input. A short
    // result is refused too: 900 bytes where rawSize is 1000 would leave the last 100 of out
    // unwritten.
    if (got < 0 || static_cast<uint32_t>(got) != e.rawSize) return fail("payload does not decompress");
    return true;
}

// The bundle's own entry comes first; only a name it lacks is looked for in the other open
// bundles. An own entry that fails to load gives null without trying them.
Object* AssetBundle::resolve(const std::string& name) {
    if (find(name)) return loadAsset(name);
    return findLoadedAsset(name);
}

// Makes the object for one payload that has passed its checksum. A case that breaks out has found
// the data unusable, reported as "damaged payload" unless why is already set. An object created
// before its data is fully read has to be destroyed before the break, as Material and SpriteAtlas
// do.
Object* AssetBundle::build(const BundleEntry& e, const std::string& payload, std::string& why) {
    ByteReader r(payload);
    const std::string objName = baseName(e.name);
    switch (e.kind) {
        case AssetKind::Text:
            return new TextAsset(objName, payload);
        case AssetKind::Data: {
            std::string type = r.str();
            if (!r.ok()) break;
            return new DataAsset(objName, std::move(type), std::string(r.take(r.remaining())));
        }
        case AssetKind::Mesh: {
            std::unique_ptr<Mesh> m = MeshCodec::decode(objName, payload, &why);
            return m.release();
        }
        case AssetKind::Shader: {
            std::string name = r.str();
            int32_t queue = r.i32();
            uint32_t n = r.count(5);
            std::vector<Shader::Property> props;
            for (uint32_t i = 0; i < n && r.ok(); ++i) {
                Shader::Property p;
                p.name = r.str();
                p.type = static_cast<ShaderPropertyType>(r.u8());
                props.push_back(std::move(p));
            }
            if (!r.ok() || !r.atEnd()) break;
            return new Shader(std::move(name), queue, std::move(props));
        }
        case AssetKind::ShaderVariants: {
            uint32_t n = r.count(8);
            std::vector<ShaderVariantCollection::Variant> vs;
            for (uint32_t i = 0; i < n && r.ok(); ++i) {
                ShaderVariantCollection::Variant v;
                v.shaderName = r.str();
                uint32_t k = r.count(4);
                for (uint32_t j = 0; j < k && r.ok(); ++j) v.keywords.push_back(r.str());
                vs.push_back(std::move(v));
            }
            if (!r.ok() || !r.atEnd()) break;
            // The collection refers to its shaders: those of its own bundle load with it.
            for (const auto& v : vs) {
                // Shader::find goes by the shader's own name, which the entry name need not match,
                // so shader entries are loaded one after another until the wanted one turns up. If
                // none fits, all of the bundle's shaders have been tried.
                for (size_t i = 0; i < entries_.size() && !Shader::find(v.shaderName); ++i) {
                    if (entries_[i].kind == AssetKind::Shader) loadAsset(entries_[i].name);
                }
            }
            return new ShaderVariantCollection(objName, std::move(vs));
        }
        case AssetKind::Material: {
            std::string shaderName = r.str();
            int32_t queue = r.i32();
            // The shader is looked up, not loaded: unlike a texture, a shader of the same bundle
            // has to be loaded before the material. Otherwise the material is still made, with a
            // warning.
            auto* m = new Material(objName, Shader::find(shaderName));
            if (!shaderName.empty() && !m->shader())
                EngineLog::warning("material " + objName + ": shader \"" + shaderName + "\" is not loaded");
            m->setRenderQueue(queue);
            uint32_t n = r.count(6);
            for (uint32_t i = 0; i < n && r.ok(); ++i) {
                std::string pname = r.str();
                uint8_t type = r.u8();
                if (type == 1) {
                    m->setFloat(pname, r.f32());
                } else if (type == 2) {
                    m->setInt(pname, r.i32());
                } else if (type == 3 || type == 4) {
                    float c[4];
                    for (float& x : c) x = r.f32();
                    if (type == 3)
                        m->setColor(pname, Color(c[0], c[1], c[2], c[3]));
                    else
                        m->setVector(pname, Vector4(c[0], c[1], c[2], c[3]));
                } else if (type == 5) {
                    std::string tex = r.str();
                    float st[4];
                    for (float& x : st) x = r.f32();
                    if (!r.ok()) break;
                    if (!tex.empty()) {
                        auto* t = dynamic_cast<Texture2D*>(resolve(tex));
                        if (!t)
                            EngineLog::warning("material " + objName + ": texture \"" + tex + "\" not found");
                        m->setTexture(pname, t);
                    }
                    m->setTextureScale(pname, Vector2(st[0], st[1]));
                    m->setTextureOffset(pname, Vector2(st[2], st[3]));
                } else {
                    // How many bytes an unknown type's value takes cannot be told, so nothing
                    // after it could be read. Failing the reader ends the loop, and the material
                    // is discarded below.
                    r.fail();
                }
            }
            uint32_t k = r.count(4);
            for (uint32_t j = 0; j < k && r.ok(); ++j) m->enableKeyword(r.str());
            if (!r.ok() || !r.atEnd()) {
                destroyAsset(m);
                break;
            }
            return m;
        }
        case AssetKind::Texture: {
            auto wrap = static_cast<TextureWrapMode>(r.u8());
            uint8_t encoding = r.u8();
            if (!r.ok()) break;
            if (encoding == 0) {
                auto* t = new Texture2D(objName, 0, 0);
                t->setWrapMode(wrap);
                std::string bytes(r.take(r.remaining()));
                if (!t->loadImage(bytes)) EngineLog::warning("texture " + objName + " keeps undecoded bytes");
                return t;
            }
            int32_t w = r.i32(), hgt = r.i32();
            uint8_t fmt = r.u8();
            if (!r.ok() || w < 0 || hgt < 0) break;
            auto* t = new Texture2D(objName, w, hgt, static_cast<TextureFormat>(fmt));
            t->setWrapMode(wrap);
            t->loadRawData(std::string(r.take(r.remaining())));
            return t;
        }
        case AssetKind::SpriteAtlas: {
            std::string tag = r.str();
            std::string tex = r.str();
            uint32_t n = r.count(28);
            if (!r.ok()) break;
            // One texture serves all sprites and is resolved before the atlas is made; when it is
            // not found, the sprites are added with a null texture.
            Texture2D* texture = tex.empty() ? nullptr : dynamic_cast<Texture2D*>(resolve(tex));
            auto* a = new SpriteAtlas(objName, std::move(tag));
            for (uint32_t i = 0; i < n && r.ok(); ++i) {
                std::string sname = r.str();
                float v[6];
                for (float& x : v) x = r.f32();
                a->addSprite(std::move(sname), texture, Rect(v[0], v[1], v[2], v[3]), Vector2(v[4], v[5]));
            }
            if (!r.ok() || !r.atEnd()) {
                destroyAsset(a);
                break;
            }
            return a;
        }
        case AssetKind::Manifest: {
            uint32_t n = r.count(8);
            std::vector<AssetBundleManifest::Entry> entries;
            for (uint32_t i = 0; i < n && r.ok(); ++i) {
                AssetBundleManifest::Entry en;
                en.first = r.str();
                uint32_t k = r.count(4);
                for (uint32_t j = 0; j < k && r.ok(); ++j) en.second.push_back(r.str());
                entries.push_back(std::move(en));
            }
            if (!r.ok() || !r.atEnd()) break;
            return new AssetBundleManifest("AssetBundleManifest", std::move(entries));
        }
        case AssetKind::Template: {
            std::vector<SceneObject*> roots;
            auto resolver = [this](const std::string& n) { return resolve(n); };
            if (!TemplateCodec::decode(payload, TemplateCodec::holder()->transform(), resolver, roots, &why))
                return nullptr;
            if (roots.size() != 1) {
                for (SceneObject* o : roots) destroyAsset(o);
                why = "a template has exactly one root";
                return nullptr;
            }
            roots[0]->setName(objName);
            return roots[0];
        }
        case AssetKind::Font: {
            Font* f = Font::fromBytes(objName, payload, &why);
            if (!f) return nullptr;
            return f;
        }
        case AssetKind::Scene:
            why = "scenes load through the scene loader";
            return nullptr;
    }
    if (why.empty()) why = "damaged payload";
    return nullptr;
}

Object* AssetBundle::loadAsset(std::string_view name) {
    const BundleEntry* e = find(name);
    if (!e) return nullptr;
    const size_t idx = static_cast<size_t>(e - entries_.data());
    // The reference is weak: while the object lives, every call returns the same one, and once it
    // has been destroyed the asset is built anew.
    if (Object* o = loaded_[idx].get()) return o;
    if (e->kind == AssetKind::Scene) return nullptr;
    // A material may name a texture of this very bundle; a cycle of names cannot recurse deeply.
    if (loading_ > 8) return nullptr;
    std::string payload, why;
    if (!readPayload(*e, payload, &why)) {
        EngineLog::error("asset bundle " + name_ + ": cannot load \"" + e->name + "\": " + why);
        return nullptr;
    }
    // Counts nested builds. The outermost load sees 0 and the test above still lets 8 through, so
    // nine can nest; the tenth gets null and logs nothing.
    ++loading_;
    Object* o = build(*e, payload, why);
    --loading_;
    if (!o) {
        EngineLog::error("asset bundle " + name_ + ": cannot load \"" + e->name + "\": " + why);
        return nullptr;
    }
    loaded_[idx] = o;
    return o;
}

std::vector<Object*> AssetBundle::loadAllAssets() {
    std::vector<Object*> out;
    for (size_t i = 0; i < entries_.size() && !unloaded_; ++i) {
        if (entries_[i].kind == AssetKind::Scene) continue;
        if (Object* o = loadAsset(entries_[i].name)) out.push_back(o);
    }
    return out;
}

void AssetBundle::loadAssetAsync(std::string name, std::function<void(Object*)> done) {
    // A weak reference, so a waiting request does not keep the bundle open. If the bundle is gone
    // or unloaded by then, done still runs, with null.
    std::weak_ptr<AssetBundle> self = weak_from_this();
    MainThread::post([self, name = std::move(name), done = std::move(done)] {
        std::shared_ptr<AssetBundle> b = self.lock();
        Object* o = b && !b->unloaded_ ? b->loadAsset(name) : nullptr;
        if (done) done(o);
    });
}

void AssetBundle::unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    // Set before the objects are destroyed, so code that runs during their destruction can no
    // longer load from this bundle. It also makes the first call decide: unload(true) after
    // unload(false) destroys nothing.
    unloaded_ = true;
    for (auto& ref : loaded_) {
        Object* o = ref.get();
        if (!o) continue;
        if (unloadAllLoadedObjects)
            destroyAsset(o);
        else
            registry().orphans.push_back(ref);
    }
    loaded_.clear();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    memory_.clear();
    memory_.shrink_to_fit();
    auto& open = registry().open;
    open.erase(std::remove_if(open.begin(), open.end(),
                              [this](const std::weak_ptr<AssetBundle>& w) {
                                  // When the destructor called unload, lock already gives null for
                                  // this bundle, so the first test removes it; the second serves
                                  // an explicit unload, while an owner still exists.
                                  auto p = w.lock();
                                  return !p || p.get() == this;
                              }),
               open.end());
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::loadedBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (const auto& w : registry().open) {
        if (auto b = w.lock(); b && !b->unloaded_) out.push_back(std::move(b));
    }
    return out;
}

// Loads the asset if it is not loaded yet. The first open bundle, in opening order, that lists the
// name decides, even when its load gives null.
Object* AssetBundle::findLoadedAsset(std::string_view name) {
    for (const auto& b : loadedBundles()) {
        if (b->find(name)) return b->loadAsset(name);
    }
    return nullptr;
}

size_t AssetBundle::unloadUnusedAssets() {
    // Taken out first, because destroying an object may release a bundle, whose destructor adds
    // orphans while this loop runs.
    auto orphans = std::move(registry().orphans);
    registry().orphans.clear();
    auto& held = registry().held;
    held.erase(std::remove_if(held.begin(), held.end(), [](const WeakRef<Object>& r) { return !r; }),
               held.end());
    size_t n = 0;
    for (auto& ref : orphans) {
        Object* o = ref.get();
        if (!o) continue;
        // Being held is the only thing that spares an orphan; use by other objects is not looked
        // at. Held ones go back on the list for a later call.
        if (std::find(held.begin(), held.end(), ref) != held.end()) {
            registry().orphans.push_back(ref);
            continue;
        }
        destroyAsset(o);
        ++n;
    }
    return n;
}

void AssetBundle::holdAsset(Object* o, bool hold) {
    if (!o) return;
    auto& held = registry().held;
    WeakRef<Object> ref(o);
    auto it = std::find(held.begin(), held.end(), ref);
    // Holds are not counted: after two holds, one release is enough to let the asset go.
    if (hold && it == held.end()) held.push_back(ref);
    if (!hold && it != held.end()) held.erase(it);
}

size_t AssetBundle::orphanCount() {
    size_t n = 0;
    for (const auto& ref : registry().orphans) n += ref ? 1 : 0;
    return n;
}

void AssetBundle::unloadAll() {
    for (const auto& b : loadedBundles()) b->unload(true);
    // Dropped before unloadUnusedAssets, which would otherwise keep held orphans alive past this
    // call.
    registry().held.clear();
    unloadUnusedAssets();
    registry().open.clear();
}
