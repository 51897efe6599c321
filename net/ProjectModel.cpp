#include "net/ProjectModel.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include "net/proto/LoginMessage.pb.h"
#include "net/proto/PlayerExtraData.pb.h"
#include "net/proto/SkillMsg.pb.h"

namespace gp = google::protobuf;

namespace {

void Collect(const gp::Descriptor* d, std::vector<const gp::Descriptor*>& out) {
    out.push_back(d);
    for (int i = 0; i < d->nested_type_count(); ++i) Collect(d->nested_type(i), out);
}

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
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        if (f->cpp_type() != gp::FieldDescriptor::CPPTYPE_MESSAGE) continue;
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
    if (auto* message = dynamic_cast<gp::Message*>(&record)) return ApplyWireRules(*message);
    return true;
}
