#include "net/ProjectModel.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <unordered_map>

#include "net/proto/LoginMessage.pb.h"
#include "net/proto/PlayerExtraData.pb.h"
#include "net/proto/SkillMsg.pb.h"

namespace gp = google::protobuf;

namespace {

void Collect(const gp::Descriptor* d, std::vector<const gp::Descriptor*>& out);

bool IsInteger(const gp::FieldDescriptor* f) {
    switch (f->cpp_type()) {
        case gp::FieldDescriptor::CPPTYPE_INT32:
        case gp::FieldDescriptor::CPPTYPE_UINT32:
        case gp::FieldDescriptor::CPPTYPE_INT64:
        case gp::FieldDescriptor::CPPTYPE_UINT64:
            return true;
        default:
            return false;
    }
}

void SetInteger(gp::Message& m, const gp::FieldDescriptor* f, uint64_t v) {
    const gp::Reflection* r = m.GetReflection();
    switch (f->cpp_type()) {
        case gp::FieldDescriptor::CPPTYPE_INT32:
            f->is_repeated() ? r->AddInt32(&m, f, static_cast<int32_t>(v))
                             : r->SetInt32(&m, f, static_cast<int32_t>(v));
            break;
        case gp::FieldDescriptor::CPPTYPE_UINT32:
            f->is_repeated() ? r->AddUInt32(&m, f, static_cast<uint32_t>(v))
                             : r->SetUInt32(&m, f, static_cast<uint32_t>(v));
            break;
        case gp::FieldDescriptor::CPPTYPE_INT64:
            f->is_repeated() ? r->AddInt64(&m, f, static_cast<int64_t>(v))
                             : r->SetInt64(&m, f, static_cast<int64_t>(v));
            break;
        default:
            f->is_repeated() ? r->AddUInt64(&m, f, v) : r->SetUInt64(&m, f, v);
            break;
    }
}

// libprotobuf keeps a known field met with an unexpected wire type as an unknown field. The
// model's rules differ: integers also take fixed32 and fixed64 (the value is applied), any other
// mismatch is a decoding error. Field numbers the record does not define stay extra data.
// The message-typed fields of each model type, found once (the map never changes after the
// model is built, so the receive threads read it without a lock).
using NestedFields = std::unordered_map<const gp::Descriptor*, std::vector<const gp::FieldDescriptor*>>;
NestedFields& Nested() {
    static NestedFields nested;
    return nested;
}

// The wire type each field number of a model type expects, and the nested types, so that a
// quick scan of the bytes tells whether any known field came in another wire type (rare: only
// then is the reflection pass above needed).
struct WireShape {
    std::vector<int8_t> wire;  // by field number; -1 for numbers the type does not define
    std::vector<const WireShape*> nested;
};
std::unordered_map<const gp::Descriptor*, WireShape>& Shapes() {
    static std::unordered_map<const gp::Descriptor*, WireShape> shapes;
    return shapes;
}

int8_t WireTypeOf(const gp::FieldDescriptor* f) {
    switch (f->type()) {
        case gp::FieldDescriptor::TYPE_FLOAT:
        case gp::FieldDescriptor::TYPE_FIXED32:
        case gp::FieldDescriptor::TYPE_SFIXED32:
            return 5;
        case gp::FieldDescriptor::TYPE_DOUBLE:
        case gp::FieldDescriptor::TYPE_FIXED64:
        case gp::FieldDescriptor::TYPE_SFIXED64:
            return 1;
        case gp::FieldDescriptor::TYPE_STRING:
        case gp::FieldDescriptor::TYPE_BYTES:
        case gp::FieldDescriptor::TYPE_MESSAGE:
            return 2;
        case gp::FieldDescriptor::TYPE_GROUP:
            return 3;
        default:
            return 0;
    }
}

bool ReadVarint(const uint8_t*& p, const uint8_t* end, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const uint8_t b = *p++;
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// True when the bytes hold a known field in another wire type (or anything the scan does not
// follow, which then takes the full pass).
bool HasForeignWireType(const uint8_t* p, const uint8_t* end, const WireShape& shape) {
    while (p < end) {
        uint64_t key = 0;
        if (!ReadVarint(p, end, key)) return true;
        const uint64_t number = key >> 3;
        const int wt = static_cast<int>(key & 7);
        const bool known = number < shape.wire.size() && shape.wire[number] >= 0;
        if (known && shape.wire[number] != wt) return true;
        uint64_t len = 0;
        switch (wt) {
            case 0:
                if (!ReadVarint(p, end, len)) return true;
                break;
            case 1:
                if (end - p < 8) return true;
                p += 8;
                break;
            case 5:
                if (end - p < 4) return true;
                p += 4;
                break;
            case 2:
                if (!ReadVarint(p, end, len) || len > static_cast<uint64_t>(end - p)) return true;
                if (known && shape.nested[number] && HasForeignWireType(p, p + len, *shape.nested[number]))
                    return true;
                p += len;
                break;
            default:
                return true;
        }
    }
    return false;
}

bool ApplyWireRules(gp::Message& m) {
    const gp::Reflection* r = m.GetReflection();
    const gp::Descriptor* d = m.GetDescriptor();
    if (!r->GetUnknownFields(m).empty()) {
        gp::UnknownFieldSet* unknown = r->MutableUnknownFields(&m);
        for (int i = 0; i < unknown->field_count();) {
            const gp::UnknownField& u = unknown->field(i);
            const gp::FieldDescriptor* f = d->FindFieldByNumber(u.number());
            if (!f) {
                ++i;
                continue;
            }
            if (!IsInteger(f)) return false;
            if (u.type() == gp::UnknownField::TYPE_FIXED32) {
                SetInteger(m, f, u.fixed32());
            } else if (u.type() == gp::UnknownField::TYPE_FIXED64) {
                SetInteger(m, f, u.fixed64());
            } else {
                return false;
            }
            unknown->DeleteSubrange(i, 1);
        }
    }
    auto it = Nested().find(d);
    if (it == Nested().end()) return true;  // a type outside the model: only its own level
    for (const gp::FieldDescriptor* f : it->second) {
        if (f->is_repeated()) {
            const int n = r->FieldSize(m, f);
            for (int k = 0; k < n; ++k)
                if (!ApplyWireRules(*r->MutableRepeatedMessage(&m, f, k))) return false;
        } else if (r->HasField(m, f)) {
            if (!ApplyWireRules(*r->MutableMessage(&m, f))) return false;
        }
    }
    return true;
}

void Collect(const gp::Descriptor* d, std::vector<const gp::Descriptor*>& out) {
    out.push_back(d);
    auto& fields = Nested()[d];
    for (int i = 0; i < d->field_count(); ++i)
        if (d->field(i)->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE) fields.push_back(d->field(i));
    for (int i = 0; i < d->nested_type_count(); ++i) Collect(d->nested_type(i), out);
}

void Shape(const gp::Descriptor* d) {
    WireShape& shape = Shapes()[d];
    int top = 0;
    for (int i = 0; i < d->field_count(); ++i) top = std::max(top, d->field(i)->number());
    shape.wire.assign(static_cast<size_t>(top) + 1, -1);
    shape.nested.assign(static_cast<size_t>(top) + 1, nullptr);
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        shape.wire[static_cast<size_t>(f->number())] = WireTypeOf(f);
    }
}

void LinkShapes() {
    for (auto& [d, shape] : Shapes())
        for (int i = 0; i < d->field_count(); ++i) {
            const gp::FieldDescriptor* f = d->field(i);
            if (f->cpp_type() != gp::FieldDescriptor::CPPTYPE_MESSAGE) continue;
            auto it = Shapes().find(f->message_type());
            if (it != Shapes().end()) shape.nested[static_cast<size_t>(f->number())] = &it->second;
        }
}

}  // namespace

const ProjectModel& ProjectModel::Instance() {
    static const ProjectModel model;
    return model;
}

ProjectModel::ProjectModel() {
    const gp::FileDescriptor* files[] = {SkillMsg::SSkillReply::descriptor()->file(),
                                         PlayerExtraData::SExtraData::descriptor()->file(),
                                         LoginMessage::Sg2cSecretKey::descriptor()->file()};
    gp::FileDescriptorSet set;
    for (const gp::FileDescriptor* file : files) {
        for (int i = 0; i < file->message_type_count(); ++i) Collect(file->message_type(i), types_);
        file->CopyTo(set.add_file());
    }
    for (const gp::Descriptor* d : types_) Shape(d);
    LinkShapes();
    set.SerializeToString(&descriptorSet_);
}

const gp::Descriptor* ProjectModel::Find(std::string_view fullName) const {
    for (const gp::Descriptor* d : types_)
        if (d->full_name() == fullName) return d;
    return nullptr;
}

bool ProjectModel::Parse(gp::MessageLite& record, const uint8_t* data, size_t size) const {
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    // A record with required fields (none of the model's has any) also needs them present.
    if (!record.ParseFromArray(data, static_cast<int>(size))) return false;
    auto* message = dynamic_cast<gp::Message*>(&record);
    if (!message) return true;
    auto shape = Shapes().find(message->GetDescriptor());
    if (shape != Shapes().end() && !HasForeignWireType(data, data + size, shape->second)) return true;
    return ApplyWireRules(*message);
}
