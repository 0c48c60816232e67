// plot_data.cpp - the data menu's Plot choice: the cycle of the date form, the
// selection, the scale form and the graph within one plot window.
//
//   date form --Escape--> end of the call
//   date form --accepted, nothing selected--> no-data box --> date form
//   date form --accepted, readings selected--> scale form
//   scale form --Escape--> date form
//   scale form --accepted--> graph or failure box --> scale form
#include "present/plot.h"

#include "platform/kit/kit.h"
#include "ui/attrs.h"

void plot_data(void)
{
    char start_save[7], end_save[7];         // the date fields, as typed
    char start_date[7], end_date[7];         // the same as YYMMDD keys
    PlotSel sel;                             // the selection: values, count, scale texts
    int min_val, max_val;
    int driver = 0, mode = 0;                // 0: detect the adapter

    plot_defaults(start_save, end_save);
    wopen(3, 15, 21, 65, 0, ATTR_DIALOG, ATTR_DIALOG);
    for (;;) {
        int menu_ret1 = plot_date_form(start_save, end_save);
        if (menu_ret1 != 0)
            break;
        plot_keys(start_save, end_save, start_date, end_date);
        plot_select(start_date, end_date, &sel);
        if (sel.plot_recs == 0) {
            plot_no_data();
            continue;
        }
        for (;;) {
            int menu_ret2 = plot_scale_form(&sel);
            if (menu_ret2 != 0)
                break;
            plot_limits(sel.min_str, sel.max_str, &min_val, &max_val);
            plot_graph(&driver, &mode, &sel, min_val, max_val);
        }
    }
    wclose();
    wtextattr(ATTR_SCREEN);
    setcursz(32, 32);
}
