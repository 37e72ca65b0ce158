// The parallel ports: which sink each port is mapped to, the kinds of sink a
// mapping text can name, and the open / write / close steps of a job.
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/printer_sinks.h"

namespace platform::printer {

// LPT1 is the virtual printer (the "pdf:" kind it registers), writing each
// job as a PDF file in the default folder; the others are unmapped unless the command line maps them.
const char* const default_port_sinks[port_count] = {"pdf:", "", "", ""};

namespace {

struct Kind {
    std::string prefix;
    SinkFactory factory;
};

struct PortState {
    std::unique_ptr<Sink> sink;
    bool open = false;
    bool failed = false;  // a write of the open job failed; later writes are refused
};

struct PrinterState {
    std::vector<Kind> kinds;
    PortState ports[port_count];
    JobDetails details;
    std::string job_file;     // for the user, until taken
    std::string job_problem;  // why the last job failed, until taken
};

PrinterState& state() {
    static PrinterState s;
    return s;
}

PortState* port_of(int port) {
    if (port < 0 || port >= port_count) return nullptr;
    return &state().ports[port];
}

}  // namespace

void register_sink_kind(const char* prefix, SinkFactory factory) {
    if (prefix == nullptr || prefix[0] == '\0' || factory == nullptr) return;
    for (Kind& kind : state().kinds) {
        if (kind.prefix == prefix) {
            kind.factory = factory;
            return;
        }
    }
    state().kinds.push_back(Kind{prefix, factory});
}

std::unique_ptr<Sink> make_sink(const std::string& text, std::string& error) {
    for (const Kind& kind : state().kinds)
        if (text.compare(0, kind.prefix.size(), kind.prefix) == 0)
            return kind.factory(text.substr(kind.prefix.size()), error);
    if (!text.empty() && text[0] == '|') return make_pipe_sink(text.substr(1), error);
    if (is_character_device(text)) return make_device_sink(text, error);
    return make_file_sink(text, error);
}

bool map_port(int port, const std::string& sink_text, std::string& error) {
    PortState* p = port_of(port);
    if (p == nullptr) {
        error = "there is no port LPT" + std::to_string(port + 1);
        return false;
    }
    if (sink_text.empty()) {
        map_port(port, nullptr);
        return true;
    }
    std::unique_ptr<Sink> sink = make_sink(sink_text, error);
    if (!sink) return false;
    map_port(port, std::move(sink));
    return true;
}

void map_port(int port, std::unique_ptr<Sink> sink) {
    PortState* p = port_of(port);
    if (p == nullptr) return;
    if (p->open && p->sink) p->sink->close();
    *p = PortState{};
    p->sink = std::move(sink);
}

void unmap_all_ports() {
    for (int port = 0; port < port_count; ++port) map_port(port, nullptr);
}

bool port_mapped(int port) {
    const PortState* p = port_of(port);
    return p != nullptr && p->sink != nullptr;
}

std::string port_description(int port) {
    const PortState* p = port_of(port);
    if (p == nullptr || !p->sink) return "unmapped";
    return p->sink->describe();
}

uint8_t port_status(int port) {
    PortState* p = port_of(port);
    if (p == nullptr || !p->sink) return status_not_ready;
    if (p->open) return p->failed ? status_not_ready : status_ready;
    return p->sink->ready() ? status_ready : status_not_ready;
}

bool open_job(int port) {
    PortState* p = port_of(port);
    if (p == nullptr || !p->sink) return false;
    if (p->open) return !p->failed;  // one job at a time: the open one goes on
    p->failed = false;
    if (!p->sink->open()) return false;
    p->open = true;
    return true;
}

bool write_job(int port, const uint8_t* bytes, std::size_t count) {
    PortState* p = port_of(port);
    if (p == nullptr || !p->open || p->failed) return false;
    if (count == 0) return true;
    if (!p->sink->write(bytes, count)) p->failed = true;
    return !p->failed;
}

bool close_job(int port) {
    PortState* p = port_of(port);
    if (p == nullptr || !p->open) return false;
    const bool closed = p->sink->close();
    const bool whole = closed && !p->failed;
    state().job_problem = whole ? std::string() : p->sink->problem();
    p->open = false;
    p->failed = false;
    return whole;
}

bool job_open(int port) {
    const PortState* p = port_of(port);
    return p != nullptr && p->open;
}

void start_document(int port, const std::string& return_name) {
    PortState* p = port_of(port);
    if (p != nullptr && p->open && !p->failed) p->sink->start_document(return_name);
}

void set_job_details(char printer_type, const std::string& return_name) {
    state().details = JobDetails{true, printer_type, return_name};
}

JobDetails take_job_details() {
    JobDetails details = state().details;
    state().details = JobDetails{};
    return details;
}

void set_job_file(const std::string& file) { state().job_file = file; }

std::string take_job_problem() {
    std::string problem;
    problem.swap(state().job_problem);
    return problem;
}

std::string take_job_file() {
    std::string file;
    file.swap(state().job_file);
    return file;
}

void reset_job_details() {
    state().details = JobDetails{};
    state().job_file.clear();
}

}  // namespace platform::printer
