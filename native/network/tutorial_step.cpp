/*
 * Turns a tutorial step into a request record and puts it on the request queue. Building is kept
 * apart from queuing, so the record can be had without sending anything.
 */
#include "native/network/tutorial_step.hpp"

#include "native/network/network.hpp"
#include "native/network/outcome.hpp"

namespace velmora2::native::network {

online_request record_tutorial_step_request(const tutorial_step_record& record) {
    namespace proto = native::protocol;
    online_request r;
    r.url = std::string(record_tutorial_step_path);
    // The flag is written in both cases, as the word "true" or "false"; it is not left out when
    // false.
    r.body = xml_node::element(std::string(proto::request_root),
                               {xml_node::leaf(std::string(proto::tutorial_name), record.tutorial_name),
                                xml_node::leaf(std::string(proto::tutorial_step_name), record.tutorial_step_name),
                                xml_node::leaf(std::string(proto::tutorial_finalize), record.finalize ? "true" : "false")});
    attach_outcome(r, "tutorial step", nullptr);
    return r;
}

void record_tutorial_step(const tutorial_step_record& record) { push_back(record_tutorial_step_request(record)); }

}  // namespace velmora2::native::network
