// The battle map's vision grid: the visibility table, the worker and its passes, the upload, the
// virtual views. The worker runs no replacement slot and touches no engine object or unit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "battle/GameSceneManager.h"
#include "core/Logger.h"
#include "core/Tool.h"
#include "core/XConfig.h"
#include "engine/MathUtil.h"
#include "engine/Texture.h"
#include "lua/LuaObject.h"
#include "resources/LoadManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {

constexpr size_t kTableBytes = static_cast<size_t>(GameSceneManager::MISTRAWLENGTH) * 4;
constexpr float kCellSizeSquared = 0.63999993f;  // BLOCKGRIDSIZE squared

// The table's little-endian word idx; 0 outside it.
uint32_t TableWord(const std::vector<uint8_t>* table, int64_t idx) {
    // ComputeCell derives idx from a window that can move, so an index off either end is answered
    // here and reads as no bits set.
    if (!table || idx < 0 || idx >= GameSceneManager::MISTRAWLENGTH) return 0;
    const size_t at = static_cast<size_t>(idx) * 4;
    if (at + 4 > table->size()) return 0;
    const uint8_t* p = table->data() + at;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool Bit(uint32_t a, int32_t b) {
    // Only the low five bits of b count, which keeps the shift defined: 33 tests bit 1 and -1
    // tests bit 31.
    return (a >> (static_cast<uint32_t>(b) & 31u)) & 1u;
}

// A viewer's box: its cell +- (r + 1), held inside the grid.
struct Box {
    int32_t x0, x1, z0, z1;
};
// Both ends are inclusive: x = 5 and r = 10 give columns 0 to 16. A centre far off the grid, such
// as x = 1000, gives 989 to 511, an empty range that the loops skip.
Box BoxOf(int32_t x, int32_t z, int32_t r) {
    return {std::max(0, x - r - 1), std::min(x + r + 1, 511), std::max(0, z - r - 1),
            std::min(z + r + 1, 511)};
}
// Cells of a length, as the passes count them (16-bit).
int32_t CellsOf(float length) {
    return MathUtil::toUInt16Low(length / GameSceneManager::BLOCKGRIDSIZE);
}
int32_t CellCoord(float v) {
    return MathUtil::toUInt16Low(v);
}

}  // namespace

GameSceneManager::~GameSceneManager() {
    updateThread = std::jthread();  // requests the stop and joins
}

void GameSceneManager::Dispose() {
    updateThread = std::jthread();
    if (Texture2D* t = _texture.get()) Object::destroy(t);
}

void GameSceneManager::OnApplicationQuit() {
    updateThread = std::jthread();
}

void GameSceneManager::LoadMaskData(const std::string& path) {
    PATCH_SLOT(kLoadMaskData, path);
    // The previous map's texture has no other holder in the system.
    if (Texture2D* old = _texture.get()) Object::destroy(old);
    _texture = WeakRef<Texture2D>(
        new Texture2D("MistTexture", MISTHEIGHTWIDTH, MISTHEIGHTWIDTH, TextureFormat::Alpha8));
    {
        // The worker copies this pointer under the same lock. Until a new table arrives wall
        // lookups read 0, so block-flagged viewers light nothing in the walled area.
        std::lock_guard lock(m_tableMutex);
        m_nVisiable = nullptr;
    }
    GameSceneManager* self = this;
    Saroq::LoadManager::Instance()->LoadAssets(
        "mapmist/" + path + "_mist.bin",
        LoadCallBack(this, 0x6D697374,
                     [self](const std::string& url, const LoadObject& r) {
                         // The load may finish after this manager is gone, so self is only
                         // compared until it proves to be the current instance.
                         if (!HasInstance() || Instance() != self) return;
                         self->LoadMaskCallBack(url, r ? r->bytes : nullptr);
                     }),
        11, false, false, 0);
}

void GameSceneManager::LoadMaskCallBack(const std::string& path, const SharedBytes& bytes) {
    if (s_patch.IsPatched(kLoadMaskCallBack)) [[unlikely]] {
        std::optional<std::string> payload;
        if (bytes) payload.emplace(bytes->begin(), bytes->end());
        return s_patch.Call(kLoadMaskCallBack, this, path, payload);
    }
    // A failed or refused load returns before Begin, so it starts no worker; with mist switched
    // off the bytes are ignored and the worker starts all the same.
    if (!bytes) return;
    if (XConfig::m_bUseMist) {
        if (bytes->size() != kTableBytes) {
            Logger::LogEditorError("加载的Mist有问题");
            return;
        }
        std::lock_guard lock(m_tableMutex);
        m_nVisiable = bytes;
    }
    Begin();
}

void GameSceneManager::Begin() {
    PATCH_SLOT(kBegin);
    // The old worker is joined first, since two would write the same buffers, and the viewers and
    // window are handed over before the new thread can run its first pass.
    End();
    HandFrameToWorker();
    updateThread = std::jthread([this](std::stop_token stop) { WorkerLoop(stop); });
}

void GameSceneManager::End() {
    PATCH_SLOT(kEnd);
    if (updateThread.joinable()) {
        updateThread.request_stop();
        updateThread.join();
    }
    updateThread = std::jthread();
}

void GameSceneManager::WorkerLoop(std::stop_token stop) {
    {
        // Equal counters tell UpdateMist that nothing is new, so no upload happens until this
        // worker finishes a pass.
        std::lock_guard lock(_showmutex);
        _updateindex = 0;
        _showindex = 0;
    }
    int64_t last = 0;
    while (!stop.stop_requested()) {
        // After a stamp of 1000, one of 1016 runs the pass at once; a stamp still at 1016 sleeps 1
        // ms and then runs a pass anyway. Cells fade a step per pass, so this pacing sets the
        // fade's speed.
        const int64_t d = m_frameStamp.load(std::memory_order_relaxed) - last;
        // No new frame since the last pass: yield a millisecond. A frame stamp that went back
        // waits no longer than that either, so the vision never stalls for the difference.
        if (d <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stop.stop_requested()) break;
        last = m_frameStamp.load(std::memory_order_relaxed);
        MistPass();
    }
}

void GameSceneManager::HandFrameToWorker() {
    m_frameStamp.store(Tool::m_startTimeMills, std::memory_order_relaxed);
    m_windowStart.store(MISTSTARTINDEX, std::memory_order_relaxed);
    m_windowEnd.store(MISTENDINDEX, std::memory_order_relaxed);
    CollectMistViewers();
}

// Takes a snapshot in plain values, so that the worker need not read a unit. Positions become
// whole cells here, while the view length stays in world units.
void GameSceneManager::CollectMistViewers() {
    std::vector<ViewInstance> viewers;
    bool hasMainRole = false;
    if (ClientCharacterManager::HasInstance()) {
        ClientCharacterManager* reg = ClientCharacterManager::Instance();
        // Read without the query that would make a placeholder main role.
        if (ClientCharacter* main = reg->PeekMainRole()) {
            hasMainRole = true;
            for (ClientCharacter* u : reg->GetCharactersBySide(main->GetSide())) {
                if (!u || u->IsDead()) continue;
                viewers.emplace_back(
                    static_cast<float>(MathUtil::toUInt16Low(u->GetPositionX() / BLOCKGRIDSIZE)),
                    static_cast<float>(MathUtil::toUInt16Low(u->GetPositionZ() / BLOCKGRIDSIZE)),
                    u->GetViewLength(), true, u->GetViewBlock(), 0.0f);
            }
        }
    }
    SetMistViewers(hasMainRole, std::move(viewers));
}

void GameSceneManager::SetMistViewers(bool hasMainRole, std::vector<ViewInstance> viewers) {
    std::lock_guard lock(_listmutex);
    m_viewerHasMainRole = hasMainRole;
    m_viewerInput = std::move(viewers);
}

void GameSceneManager::RunMistPass() {
    // A pass on this thread beside the worker's would write the same buffers unguarded. The
    // viewers are those last given to SetMistViewers; nothing is collected here.
    if (updateThread.joinable()) return;
    m_windowStart.store(MISTSTARTINDEX, std::memory_order_relaxed);
    m_windowEnd.store(MISTENDINDEX, std::memory_order_relaxed);
    MistPass();
}

// Builds the target brightness in _mistvaluet, moves _mistvaluec a step towards it and publishes a
// copy in _mistvaluer, which UpdateMist reads under _showmutex.
void GameSceneManager::MistPass() {
    {
        std::lock_guard lock(_listmutex);
        _viewinstances.clear();
        // This freezes the last picture. A main role with an empty viewer list goes on instead,
        // and the window fades to MINMISTVALUE.
        if (!m_viewerHasMainRole) return;
        _viewinstances = m_viewerInput;
    }
    SharedBytes table;
    {
        std::lock_guard lock(m_tableMutex);
        // Holding a share keeps the table alive to the end of the pass, even if LoadMaskData drops
        // it meanwhile.
        table = m_nVisiable;
    }
    // The window is read at each pass (as the main thread last handed it over); the scripts may
    // move it, but never outside the grid.
    const int32_t S = std::clamp(m_windowStart.load(std::memory_order_relaxed), 0, MISTHEIGHTWIDTH);
    // S as the lower bound keeps the window from turning negative: a start of 300 and an end of
    // 200 give 300 to 300, which holds no cell.
    const int32_t E = std::clamp(m_windowEnd.load(std::memory_order_relaxed), S, MISTHEIGHTWIDTH);

    std::fill(_sbuffer._modity.begin(), _sbuffer._modity.end(), 0);
    std::fill(_sbuffer._touth.begin(), _sbuffer._touth.end(), 0);
    std::fill(_mistvaluet.begin(), _mistvaluet.end(), static_cast<uint8_t>(MINMISTVALUE));

    for (const ViewInstance& v : _viewinstances) {
        const Box box = BoxOf(CellCoord(MathUtil::truncate(v.m_fX)), CellCoord(MathUtil::truncate(v.m_fZ)),
                              CellsOf(v.m_fLength));
        _viewblockcount = 0;
        for (const ViewInstance& u : _viewinstances) {
            if (_viewblockcount >= MIST_MAXNUM - 1) break;
            const Box ub = BoxOf(CellCoord(MathUtil::truncate(u.m_fX)), CellCoord(MathUtil::truncate(u.m_fZ)),
                                 CellsOf(u.m_fLength));
            // Keeps viewers whose boxes share at least one cell with this one: columns 10 to 30
            // and 30 to 50 meet in column 30. A viewer on the grid also matches itself, so its own
            // sight is counted through this list.
            if (ub.x1 < box.x0 || ub.x0 > box.x1 || ub.z1 < box.z0 || ub.z0 > box.z1) continue;
            _viewblockinfo[_viewblockcount] = {static_cast<uint16_t>(CellCoord(MathUtil::truncate(u.m_fX))),
                                               static_cast<uint16_t>(CellCoord(MathUtil::truncate(u.m_fZ)))};
            _viewblocklength[_viewblockcount] = u.m_fLength;
            ++_viewblockcount;
        }
        for (int32_t h = box.z0; h <= box.z1; ++h) {
            if (h < S || h >= E) continue;
            for (int32_t w = box.x0; w <= box.x1; ++w) {
                if (w < S || w >= E) continue;
                const uint32_t i = static_cast<uint32_t>(w) + static_cast<uint32_t>(h) * 512u;
                // A cell is computed once per pass, by the first viewer whose box holds it;
                // ComputeCell takes in the neighbours collected above. That first viewer's block
                // flag decides whether walls count for the cell.
                if (_sbuffer._touth[i]) continue;
                _sbuffer._touth[i] = 1;
                ComputeCell(v, h, w, S, E, table.get());
            }
        }
    }

    for (int32_t r = S; r < E; ++r)
        for (int32_t c = S; c < E; ++c) {
            const size_t i = static_cast<size_t>(c) + static_cast<size_t>(r) * 512;
            const int t = _mistvaluet[i];
            int cur = _mistvaluec[i];
            // Brightness climbs by at most 4 a pass and stops at its target: from 128 to 200 takes
            // 18 passes. It falls by 4 too, but from below 133 drops straight to the minimum, so
            // an unseen cell at 140 goes 136, 132, MINMISTVALUE.
            if (t > cur)
                cur = std::min(cur + 4, t);
            else if (t < cur)
                cur = std::max(cur < 133 ? MINMISTVALUE : cur - 4, t);
            _mistvaluec[i] = static_cast<uint8_t>(cur);
        }

    _viewinstances.clear();
    // Copying under the lock keeps UpdateMist from uploading a half-written picture.
    std::lock_guard lock(_showmutex);
    std::copy(_mistvaluec.begin(), _mistvaluec.end(), _mistvaluer.begin());
    ++_updateindex;
}

void GameSceneManager::ComputeCell(const ViewInstance& v, int32_t h, int32_t w, int32_t S, int32_t E,
                                   const std::vector<uint8_t>* table) {
    float best = 0.0f;
    bool seen = false;
    // Walls count for block-flagged viewers in the table's area only.
    const bool walls = v.m_bBlock && h >= 202 && h <= 311 && w >= 201 && w <= 310;
    // Each window cell owns 128 words, two for each dz from -31 to 32. The first word holds dx
    // from -31 to 0, the second dx from 1 to 32. For dz = 0, dx = -3 reads bit 28 of word 62 and
    // dx = 3 reads bit 2 of word 63.
    const int64_t cellWords = (static_cast<int64_t>(h - S) * (E - S) + (w - S)) * 128;
    for (uint32_t k = 0; k < _viewblockcount; ++k) {
        const int64_t dx = _viewblockinfo[k].m_x - w;
        const int64_t dz = _viewblockinfo[k].m_z - h;
        const float L = _viewblocklength[k];
        const int64_t rb = MathUtil::toInt32(L / BLOCKGRIDSIZE);
        if (!(-rb - 2 < dx && dx < rb + 2 && -rb - 2 < dz && dz < rb + 2)) continue;
        // Squared distance over squared range avoids a root. Sight is full up to q = 0.7, about
        // 84% of the range, then falls to nothing at 1; q = 0.85 counts as 0.5. Beyond 1 the share
        // is negative and loses to the starting 0.
        const float q = static_cast<float>(dx * dx + dz * dz) * kCellSizeSquared / (L * L);
        const float fade = q < 0.7f ? 0.0f : (q - 0.7f) / 0.3f;
        if (walls) {
            const int64_t word = cellWords + 2 * (dz + 31) + (dx > 0 ? 1 : 0);
            const auto bit = static_cast<int32_t>(dx <= 0 ? dx + 31 : dx - 1);
            if (!Bit(TableWord(table, word), bit)) continue;
        }
        best = std::max(best, 1.0f - fade);
        seen = true;
    }
    if (seen && best >= 0.05f) {
        // Saturates early: best = 0.2 gives about 183.9, while anything from roughly 0.46 up
        // reaches 255.
        const float value = std::min(255.0f, std::max(128.0f, 128.0f + best * 2.2f * 127.0f));
        const size_t i = static_cast<size_t>(w) + static_cast<size_t>(h) * 512;
        _mistvaluet[i] = static_cast<uint8_t>(MathUtil::toInt32(value));
        _sbuffer._modity[i] = 1;
    }
}

void GameSceneManager::UpdateMist() {
    PATCH_SLOT(kUpdateMist);
    Texture2D* t = _texture.get();
    if (!t) return;
    std::lock_guard lock(_showmutex);
    const int64_t now = Tool::m_startTimeMills;
    // Uploads lie more than 100 ms apart and need a newly finished pass. Passes that ended in
    // between are folded into the latest picture.
    if (now - _lastshowtime > 100 && _updateindex != _showindex) {
        // Row-major, the first row at the texture's bottom: rows follow world z, columns world x.
        t->loadRawData(std::string(_mistvaluer.begin(), _mistvaluer.end()));
        _showindex = _updateindex;
        _lastshowtime = now;
    }
}

uint32_t GameSceneManager::GetVisibleDataByIdx(int32_t idx) {
    PATCH_SLOT_R(uint32_t, kGetVisibleDataByIdx, idx);
    std::lock_guard lock(m_tableMutex);
    return TableWord(m_nVisiable.get(), idx);
}

bool GameSceneManager::HasFlag(uint32_t a, int32_t b) {
    if (s_patch.IsPatched(kHasFlag)) [[unlikely]]
        return s_patch.Invoke<bool>(kHasFlag, a, b);
    return Bit(a, b);
}

uint32_t GameSceneManager::MIST_ARRAY_INDEX(int32_t y, int32_t x) {
    if (s_patch.IsPatched(kMIST_ARRAY_INDEX)) [[unlikely]]
        return s_patch.Invoke<uint32_t>(kMIST_ARRAY_INDEX, y, x);
    return static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * 512u;
}

// A repeated index overwrites the earlier view rather than adding one. MistPass draws on the list
// from SetMistViewers, not on this map.
void GameSceneManager::CreateViewInstance(uint32_t uIndex, float fX, float fY, float fRange, bool bBlock) {
    PATCH_SLOT(kCreateViewInstance, uIndex, fX, fY, fRange, bBlock);
    auto it = m_mViewInstance.find(uIndex);
    if (it != m_mViewInstance.end())
        it->second.UpdateViewInstance(fX, fY, fRange, true, bBlock, 0.0f);
    else
        m_mViewInstance.emplace(uIndex, ViewInstance(fX, fY, fRange, true, bBlock, 0.0f));
}

void GameSceneManager::UpdateViewInstance(uint32_t uIndex, float fX, float fY) {
    PATCH_SLOT(kUpdateViewInstance, uIndex, fX, fY);
    auto it = m_mViewInstance.find(uIndex);
    // An unknown index is ignored, not created; for a known one the length and block flag stay as
    // they were.
    if (it == m_mViewInstance.end()) return;
    it->second.m_fX = fX;
    it->second.m_fZ = fY;
}

void GameSceneManager::DeleteViewInstance(uint32_t uIndex) {
    PATCH_SLOT(kDeleteViewInstance, uIndex);
    m_mViewInstance.erase(uIndex);
}
