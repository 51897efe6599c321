#pragma once
// A name-to-element registry keyed by a hash of the lower-cased name. Names that lower-case alike,
// or that hash alike, share one record. T is a handle type (pointer-like); a missing element
// reads as T{}.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

template <class T>
class CMapStrToIDMgr {
public:
    struct RecordSet {
        std::string pszName;
        T pDst{};
    };

    static constexpr int eMaxName = 256;

    // Stable within a run and across runs: FNV-1a over the name with ASCII letters lower-cased
    // (culture-independent; other bytes are taken as they are).
    static int GenID(std::string_view name) {
        uint32_t h = 2166136261u;
        for (unsigned char c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            h = (h ^ c) * 16777619u;
        }
        return static_cast<int>(h);
    }
    static int GenID(std::nullptr_t) { return -1; }

    int Register(std::string_view name, T element) {
        const int id = GenID(name);
        RecordSet& rec = m_mapRecordSet[id];
        rec.pszName = std::string(name);
        rec.pDst = std::move(element);
        return id;
    }

    bool UnRegister(std::string_view name) { return m_mapRecordSet.erase(GenID(name)) != 0; }

    RecordSet* GetRecordSetByID(int id) {
        auto it = m_mapRecordSet.find(id);
        return it == m_mapRecordSet.end() ? nullptr : &it->second;
    }
    RecordSet* GetRecordSetByName(std::string_view name) { return GetRecordSetByID(GenID(name)); }
    T GetDstBydwID(int id) {
        RecordSet* rec = GetRecordSetByID(id);
        return rec == nullptr ? T{} : rec->pDst;
    }
    T GetDstByName(std::string_view name) {
        if (name.empty()) return T{};
        return GetDstBydwID(GenID(name));
    }
    T GetDstByName(std::nullptr_t) { return T{}; }

    int GetSize() const { return static_cast<int>(m_mapRecordSet.size()); }
    void Destroy() { m_mapRecordSet.clear(); }

private:
    std::map<int, RecordSet> m_mapRecordSet;
};
