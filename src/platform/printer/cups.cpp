// A CUPS queue through libcups: the printout is one job; the status comes from the
// queue's printer-state and printer-state-reasons.
//
// A raw queue (one without a driver; CUPS calls its model "Local Raw Printer") gets the
// bytes unchanged. Any other queue runs the job through its filters, which a raw job
// skips (the driver would get text it cannot render: one white page), so it gets the
// printout as text/plain: CP437 as UTF-8, the line ends and the form feed (the page
// break) as they are.
//
// The job is created at the first status read that finds the queue ready, so a queue
// that is stopped or unreachable when printing starts gets no job; the bytes go to the
// server in blocks as they gather and the job is closed once the last character is put
// (pending), or by finish after a cancel. Status requests
// and the job's data use two connections, since a connection that carries a document
// cannot take another request until the document ends.
//
// A closed job is not yet printed: after it the status follows the job (its job-state)
// and the printer (its printer-state-reasons) until CUPS reports the job completed. A
// job that is held, stopped, cancelled or aborted, or a printer at fault, is a fault
// of the status. Raw queues are followed too: their bytes reach the printer unchanged,
// and whether they did is as much worth knowing there.
#include "platform/printer/printer_int.h"

#include <cstdio>
#include <cstring>
#include <cups/cups.h>

#include "platform/clock/clock.h"

const PrinterReason printer_reasons[] = {
    { "media-empty", PRN_NOPAPER, false, "out of paper" },
    { "media-needed", PRN_NOPAPER, false, "out of paper" },
    { "media-jam", PRN_IOERR, false, "paper jam" },
    { "offline", PRN_TIMEOUT, true, "printer offline" },
    { "timed-out", PRN_TIMEOUT, false, "printer unreachable" },
    { "door-open", PRN_IOERR, false, "cover open" },
};
const int printer_reason_count = (int)(sizeof printer_reasons / sizeof printer_reasons[0]);

static bool ends_with(const char *s, size_t len, const char *tail, size_t *base)
{
    size_t n = strlen(tail);
    if (len < n || memcmp(s + len - n, tail, n) != 0)
        return false;
    *base = len - n;
    return true;
}

// The bits of one keyword of `len` characters; *text what the box says of it (left as
// it is for a keyword not in the table).
static unsigned char reason_bits(const char *kw, size_t len, const char **text = nullptr)
{
    size_t base = len;
    bool stated = false, error = true;   // a bare keyword is an error
    if (ends_with(kw, len, "-error", &base))
        stated = true;
    else if (ends_with(kw, len, "-warning", &base) || ends_with(kw, len, "-report", &base))
        error = false;
    for (int i = 0; i < printer_reason_count; i++) {
        const PrinterReason &r = printer_reasons[i];
        if (strlen(r.keyword) == base && memcmp(r.keyword, kw, base) == 0) {
            if (text)
                *text = r.text;
            return error || r.any_severity ? r.bits : 0;
        }
    }
    // CUPS sets many bare keywords that are no fault ("connecting-to-device", "paused",
    // "cups-waiting-for-job-completed"), so only a stated error counts here.
    return stated ? PRN_IOERR : 0;
}

unsigned char cups_state_bits(int state, const char *reasons, bool accepting)
{
    unsigned char bits = 0;
    if (state == IPP_PSTATE_STOPPED)
        bits |= PRN_TIMEOUT;
    if (!accepting)
        bits |= PRN_IOERR;
    for (const char *p = reasons ? reasons : ""; *p;) {
        size_t len = strcspn(p, ",");
        bits |= reason_bits(p, len);
        p += len;
        if (*p == ',')
            p++;
    }
    return bits;
}

// The job of this printout: none yet, open (its document being sent), handed over
// (the server has it all), printed (CUPS reports it completed), failed (the server
// refused it or its data), or withdrawn (cancelled by us after it was handed over).
enum JobState { JOB_NONE, JOB_OPEN, JOB_ENDED, JOB_PRINTED, JOB_FAILED, JOB_WITHDRAWN };

static char dest[PRN_QUEUE_MAX];         // the queue of this printout; "" when none
static http_t *status_http, *job_http;
static int job_id;
static JobState job;
static bool raw_queue;                   // the queue has no driver: bytes go unchanged
static bool looked;
static uint64_t looked_us;
static unsigned char seen;
static const char *reason = "";          // why the last look found a fault
static uint64_t quiet_until_us;          // the server did not answer: not asked till then
static unsigned char buf[4096];          // bytes not yet sent to the server
static int buf_len;
static int held_as = PRN_JOB_PRINTING;   // where a handed-over job was at the last look
static int ahead;                        // the jobs before it in the queue then

// Every wait on the connection (a reply, room to write) gives up at the deadline.
static int give_up(http_t *, void *) { return 0; }

static http_t *connect_server(int wait_ms)
{
    http_t *h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                             1, PRN_CUPS_ASK_MS, nullptr);
    if (h)
        httpSetTimeout(h, wait_ms / 1000.0, give_up, nullptr);
    return h;
}

// The connection for requests; nullptr while the server is left alone after it did
// not answer, or when it cannot be reached.
static http_t *asking(void)
{
    if (!status_http && clock_us() >= quiet_until_us)
        status_http = connect_server(PRN_CUPS_ASK_MS);
    return status_http;
}

// A request that got no answer: the connection is closed and the server left alone
// for a while.
static void unanswered(void)
{
    if (status_http)
        httpClose(status_http);
    status_http = nullptr;
    quiet_until_us = clock_us() + PRN_CUPS_QUIET_MS * 1000ull;
}

static void drop(http_t **h)
{
    if (*h)
        httpClose(*h);
    *h = nullptr;
}

// The default destination's name into out (cap bytes), false when there is none or the
// server does not answer in time.
static bool default_dest(char *out, size_t cap)
{
    if (!asking())
        return false;
    cups_dest_t *d = cupsGetNamedDest(status_http, nullptr, nullptr);
    if (!d) {
        if (cupsLastError() > IPP_STATUS_ERROR_NOT_FOUND || httpError(status_http))
            unanswered();
        return false;
    }
    bool fits = !out || strlen(d->name) < cap;
    if (fits && out)
        strcpy(out, d->name);
    cupsFreeDests(1, d);
    return fits;
}

bool cups_has_default(void) { return default_dest(nullptr, 0); }

bool cups_without_queue(void) { return !dest[0]; }

const char *cups_state_reason(int state, const char *reasons, bool accepting)
{
    for (const char *p = reasons ? reasons : ""; *p;) {
        size_t len = strcspn(p, ",");
        const char *text = nullptr;
        if (reason_bits(p, len, &text) && text)
            return text;
        p += len;
        if (*p == ',')
            p++;
    }
    if (state == IPP_PSTATE_STOPPED)
        return "queue stopped";
    if (!accepting)
        return "queue rejects jobs";
    if (cups_state_bits(state, reasons, accepting) & PRN_TIMEOUT)
        return "printer offline";
    return "printer error";
}

// One Get-Printer-Attributes request for the queue's state. While a job that it holds
// is followed, whether the queue takes new jobs does not matter.
static unsigned char ask_queue(bool following)
{
    if (clock_us() < quiet_until_us)
        return PRN_TIMEOUT;              // still no answer, as far as we know
    prn_lookups++;
    if (!asking()) {
        reason = "no CUPS server";
        return PRN_TIMEOUT;              // as a printer switched off
    }
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                     ippPort(), "/printers/%s", dest);
    ipp_t *req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = { "printer-state", "printer-state-reasons",
                                          "printer-is-accepting-jobs",
                                          "printer-make-and-model" };
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4,
                  nullptr, wanted);
    ipp_t *resp = cupsDoRequest(status_http, req, "/");
    ipp_status_t st = cupsLastError();
    if (!resp) {
        // No reply in time, or the connection broke: a printer that is not ready.
        unanswered();
        reason = "no answer";
        return PRN_TIMEOUT;
    }
    unsigned char bits = PRN_IOERR;      // no such queue, or the server said no
    reason = st == IPP_STATUS_ERROR_NOT_FOUND ? "no such queue" : "refused by CUPS";
    if (st <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t *a = ippFindAttribute(resp, "printer-state", IPP_TAG_ENUM);
        int state = a ? ippGetInteger(a, 0) : IPP_PSTATE_IDLE;
        a = ippFindAttribute(resp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        bool accepting = a ? ippGetBoolean(a, 0) != 0 : true;
        char reasons[1024] = "";
        a = ippFindAttribute(resp, "printer-state-reasons", IPP_TAG_KEYWORD);
        for (int i = 0; a && i < ippGetCount(a); i++) {
            const char *r = ippGetString(a, i, nullptr);
            if (!r || strlen(reasons) + strlen(r) + 2 > sizeof reasons)
                break;
            if (reasons[0])
                strcat(reasons, ",");
            strcat(reasons, r);
        }
        if (following)
            accepting = true;
        bits = cups_state_bits(state, reasons, accepting);
        reason = bits ? cups_state_reason(state, reasons, accepting) : "";
        // CUPS names a queue without a driver so.
        a = ippFindAttribute(resp, "printer-make-and-model", IPP_TAG_TEXT);
        const char *model = a ? ippGetString(a, 0, nullptr) : nullptr;
        raw_queue = model && strcmp(model, "Local Raw Printer") == 0;
    }
    ippDelete(resp);
    return bits;
}

// One Get-Job-Attributes request for the state of the job the server holds: the fault
// bits, and held_as and ahead set while it is not printed.
static unsigned char ask_job(void)
{
    if (clock_us() < quiet_until_us)
        return PRN_TIMEOUT;
    prn_lookups++;
    if (!asking()) {
        reason = "no CUPS server";
        return PRN_TIMEOUT;
    }
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                     ippPort(), "/jobs/%d", job_id);
    ipp_t *req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    static const char *const wanted[] = { "job-state", "number-of-intervening-jobs" };
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                  nullptr, wanted);
    ipp_t *resp = cupsDoRequest(status_http, req, "/");
    if (!resp) {
        unanswered();
        reason = "no answer";
        return PRN_TIMEOUT;
    }
    unsigned char bits = 0;
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        bits = PRN_IOERR;                // the server no longer knows it
        reason = "job lost";
    } else {
        ipp_attribute_t *a = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM);
        int state = a ? ippGetInteger(a, 0) : IPP_JSTATE_PENDING;
        a = ippFindAttribute(resp, "number-of-intervening-jobs", IPP_TAG_INTEGER);
        ahead = a ? ippGetInteger(a, 0) : 0;
        switch (state) {
        case IPP_JSTATE_COMPLETED: job = JOB_PRINTED; break;
        case IPP_JSTATE_PENDING: held_as = PRN_JOB_QUEUED; break;
        case IPP_JSTATE_PROCESSING: held_as = PRN_JOB_PRINTING; break;
        case IPP_JSTATE_HELD: bits = PRN_IOERR; reason = "job held"; break;
        case IPP_JSTATE_STOPPED: bits = PRN_IOERR; reason = "job stopped"; break;
        case IPP_JSTATE_CANCELED: bits = PRN_IOERR; reason = "job cancelled"; break;
        default: bits = PRN_IOERR; reason = "job aborted"; break;
        }
    }
    ippDelete(resp);
    return bits;
}

// Creates the job and opens its document: raw for a raw queue, else text with margins.
static bool open_job(void)
{
    if (!job_http && !(job_http = connect_server(PRN_CUPS_JOB_MS)))
        return false;
    int num_options = 0;
    cups_option_t *options = nullptr;
    if (!raw_queue) {
        static const char *const sides[] = { "page-left", "page-right", "page-top",
                                             "page-bottom" };
        char v[16];
        snprintf(v, sizeof v, "%d", PRN_MARGIN_PT);
        for (const char *side : sides)
            num_options = cupsAddOption(side, v, num_options, &options);
        snprintf(v, sizeof v, "%d", PRN_CPI);
        num_options = cupsAddOption("cpi", v, num_options, &options);
        snprintf(v, sizeof v, "%d", PRN_LPI);
        num_options = cupsAddOption("lpi", v, num_options, &options);
    }
    job_id = cupsCreateJob(job_http, dest, "GLYMARK", num_options, options);
    cupsFreeOptions(num_options, options);
    if (job_id <= 0) {
        drop(&job_http);
        return false;
    }
    const char *format = raw_queue ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    if (cupsStartDocument(job_http, dest, job_id, "printout", format, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(job_http, dest, job_id, 0);
        drop(&job_http);
        job_id = 0;
        return false;
    }
    job = JOB_OPEN;
    return true;
}

// Sends the waiting bytes, as UTF-8 text for a queue with a driver.
static void send_block(void)
{
    if (job == JOB_OPEN && buf_len > 0) {
        static char text[sizeof buf * 3];
        size_t n = raw_queue ? (size_t)buf_len : printer_text(buf, buf_len, text);
        const char *data = raw_queue ? (const char *)buf : text;
        if (cupsWriteRequestData(job_http, data, n) != HTTP_STATUS_CONTINUE) {
            job = JOB_FAILED;
            drop(&job_http);
        }
    }
    if (job != JOB_NONE)
        buf_len = 0;
}

// Closes the document: the server has the whole printout, or the job failed.
static void end_job(void)
{
    if (job == JOB_OPEN) {
        send_block();
        if (job == JOB_OPEN) {
            job = cupsFinishDocument(job_http, dest) > IPP_STATUS_OK_CONFLICTING ? JOB_FAILED
                                                                               : JOB_ENDED;
            if (job == JOB_FAILED)
                drop(&job_http);
        }
    }
}

static unsigned char cups_status(void)
{
    uint64_t now = clock_us();
    if (looked && now - looked_us < PRN_LOOK_US)
        return seen;
    looked = true;
    looked_us = now;
    unsigned char bits;
    if (job == JOB_FAILED) {
        bits = PRN_IOERR;                // what was sent is lost: no retry can mend it
        reason = "job failed";
    } else if (job == JOB_ENDED) {
        bits = ask_job();                // handed over: is it printed, and how is the printer?
        if (!bits && job == JOB_ENDED)
            bits = ask_queue(true);
    } else if (job == JOB_PRINTED || job == JOB_WITHDRAWN) {
        bits = 0;
    } else if (!dest[0]) {
        bits = PRN_TIMEOUT;              // no queue at all
        reason = "no default CUPS queue";
    } else {
        bits = ask_queue(false);
        if (!bits && job == JOB_NONE && !open_job()) {
            bits = PRN_IOERR;
            reason = "job refused";
        }
    }
    seen = bits ? bits : (unsigned char)PRN_READY;
    looked_us = clock_us();              // the next look is 100 ms after this one ended
    return seen;
}

static unsigned char cups_init(void)
{
    end_job();
    // Each printout begins afresh: libcups takes the server from CUPS_SERVER and the
    // client configuration again, and a server that did not answer last time is asked.
    drop(&status_http);
    drop(&job_http);
    cupsSetServer(nullptr);
    quiet_until_us = 0;
    held_as = PRN_JOB_PRINTING;
    ahead = 0;
    job = JOB_NONE;
    buf_len = 0;
    job_id = 0;
    looked = false;
    raw_queue = false;
    reason = "";
    dest[0] = 0;
    if (prn_queue[0])
        strcpy(dest, prn_queue);
    else
        default_dest(dest, sizeof dest);
    return cups_status();
}

// Bytes put before the job exists (the opening line feed and carriage return) wait in
// the buffer for it; a full buffer without a job cannot happen, since every character
// after those two waits for a ready status, which opens the job.
static unsigned char cups_put(int ch)
{
    if (buf_len == (int)sizeof buf)
        send_block();
    if (buf_len < (int)sizeof buf)
        buf[buf_len++] = (unsigned char)ch;
    return cups_status();
}

// The last character is put: the rest goes and the document is closed, so the status
// read after it says whether the server took the whole job.
static int cups_pending(int64_t wait_us)
{
    if (job == JOB_OPEN) {
        end_job();
        looked = false;                  // the next status read tells how it went
    }
    if (job == JOB_NONE && buf_len > 0) {
        nap_us(wait_us);                 // no job yet: the status read opens it
        return buf_len;
    }
    return 0;
}

// A printout that never got a job (cancelled while the queue was not ready) leaves
// nothing behind; otherwise what was sent is printed.
static void cups_finish(void)
{
    end_job();
    buf_len = 0;
}

static void cups_why(char *out, int cap)
{
    prn_why_text(out, cap, dest[0] ? dest : nullptr, reason);
}

static int cups_printing(char *what, int cap)
{
    if (job != JOB_ENDED) {
        if (cap > 0)
            what[0] = 0;
        return PRN_JOB_DONE;
    }
    char where[40] = "printing";
    if (held_as == PRN_JOB_QUEUED && ahead > 0)
        snprintf(where, sizeof where, "queued behind %d job%s", ahead, ahead == 1 ? "" : "s");
    else if (held_as == PRN_JOB_QUEUED)
        strcpy(where, "queued");
    prn_why_text(what, cap, dest, where);
    return held_as;
}

// The job the server holds is cancelled there, so it does not come out of the printer
// later. A server that does not answer in time is left alone, as for a status read.
static void cups_cancel(void)
{
    if (job != JOB_ENDED)
        return;
    if (asking() && cupsCancelJob2(status_http, dest, job_id, 0) != IPP_STATUS_OK &&
        httpError(status_http))
        unanswered();
    job = JOB_WITHDRAWN;
    looked = false;
}

const PrinterOps printer_cups = { cups_init, cups_put, cups_status, cups_finish,
                                  cups_pending, cups_why, cups_printing, cups_cancel };
