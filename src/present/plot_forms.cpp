// plot_forms.cpp - the plot's two forms in the plot window (the date range, the
// vertical scale) and the box shown when a range holds no reading to plot.
#include "present/plot.h"

#include "platform/kit/kit.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"

namespace {

const char DATE_MASK[] = "%%'/'%%'/'%%";

// Field attribute and underline cursor while a form is up.
void field_mode(void)
{
    wtextattr(ATTR_FIELD);
    setcursz(12, 13);
}

void form_prompt(void)
{
    wcenters(14, ATTR_DIALOG, "Press any key to continue,");
    wcenters(15, ATTR_DIALOG, "or Escape to return");
}

} // namespace

// The date form over the two 6-character date buffers; returns winpread's result
// (0 accepted, 5 Escape), the buffers holding the accepted text.
int plot_date_form(char *start_save, char *end_save)
{
    wcclear(_wrec->wattr);
    wcenters(1, ATTR_DIALOG, "Enter starting and ending");
    wcenters(2, ATTR_DIALOG, "dates of data to plot");
    wcenters(3, ATTR_DIALOG,
             header[HDR_DATE_FLAG] == '.' ? "as DAY/MONTH/YEAR" : "as MONTH/DAY/YEAR");
    wprints(6, 13, ATTR_DIALOG, "Starting Date:");
    wprints(8, 13, ATTR_DIALOG, "  Ending Date:");
    form_prompt();
    field_mode();
    winpdef(6, 28, start_save, DATE_MASK, 0, ATTR_FIELD, 1, nullptr);
    winpdef(8, 28, end_save, DATE_MASK, 0, ATTR_FIELD, 1, nullptr);
    return winpread();
}

// The red box for a range without a reading to plot; waits for a key and closes it.
void plot_no_data(void)
{
    msg_box(6, 20, 16, 60, ATTR_ERROR, false,
            {{1, "No data found between"}, {2, "start and end dates"},
             {6, "Press any key to continue"}});
}

// The scale form over sel's two 3-character value texts, with the count of readings
// selected; returns winpread's result (0 accepted, 5 Escape).
int plot_scale_form(PlotSel *sel)
{
    const char *mask = header[HDR_UNITS] == 'G' ? "%%%" : "%%'.'%";

    wcclear(_wrec->wattr);
    wcenters(1, ATTR_DIALOG, "Enter minimun and maximum");
    wcenters(2, ATTR_DIALOG, "values for plot scale");
    wgotoxy(11, 8);
    wtextattr(ATTR_DIALOG);
    wprintf("%d  values selected for plotting", sel->plot_recs);
    wprints(6, 15, ATTR_DIALOG, "Minimun Value: ");
    wprints(8, 15, ATTR_DIALOG, "Maximun Value: ");
    form_prompt();
    field_mode();
    winpdef(6, 31, sel->min_str, mask, 0, ATTR_FIELD, 1, nullptr);
    winpdef(8, 31, sel->max_str, mask, 0, ATTR_FIELD, 1, nullptr);
    return winpread();
}
