/* Declarations of the libxlsxwriter functions the Excel export calls, for the
   Windows compile check only (the real header is not installed for MinGW).
   Names and signatures as libxlsxwriter documents them. */
#ifndef TARVEL_CHECK_XLSXWRITER_H
#define TARVEL_CHECK_XLSXWRITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Rows take 32 bits but columns only 16, so a column index above 65535 wraps modulo 65536 when
   passed as lxw_col_t. */
typedef uint32_t lxw_row_t;
typedef uint16_t lxw_col_t;
typedef uint32_t lxw_color_t;

/* LXW_NO_ERROR is zero, so any nonzero result means failure; lxw_strerror turns each value into a
   message. */
typedef enum lxw_error {
    LXW_NO_ERROR = 0,
    LXW_ERROR_MEMORY_MALLOC_FAILED,
    LXW_ERROR_CREATING_XLSX_FILE,
    LXW_ERROR_CREATING_TMPFILE
} lxw_error;

/* Horizontal and vertical alignments share one enum, numbered 0 to 12, so each fits the uint8_t
   that format_set_align takes. */
enum lxw_format_alignments {
    LXW_ALIGN_NONE = 0,
    LXW_ALIGN_LEFT,
    LXW_ALIGN_CENTER,
    LXW_ALIGN_RIGHT,
    LXW_ALIGN_FILL,
    LXW_ALIGN_JUSTIFY,
    LXW_ALIGN_CENTER_ACROSS,
    LXW_ALIGN_DISTRIBUTED,
    LXW_ALIGN_VERTICAL_TOP,
    LXW_ALIGN_VERTICAL_BOTTOM,
    LXW_ALIGN_VERTICAL_CENTER,
    LXW_ALIGN_VERTICAL_JUSTIFY,
    LXW_ALIGN_VERTICAL_DISTRIBUTED
};

/* Plain calendar fields; sec is a double, so a fraction of a second passes through to
   worksheet_write_datetime. */
typedef struct lxw_datetime {
    int year;
    int month;
    int day;
    int hour;
    int min;
    double sec;
} lxw_datetime;

/* These structs are declared but never defined here, so callers can only hold pointers returned by
   the workbook calls. */
typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

lxw_workbook *workbook_new(const char *filename);
/* The workbook's result comes back here as an lxw_error, such as LXW_ERROR_CREATING_XLSX_FILE. */
lxw_error workbook_close(lxw_workbook *workbook);
lxw_worksheet *workbook_add_worksheet(lxw_workbook *workbook, const char *sheetname);
lxw_format *workbook_add_format(lxw_workbook *workbook);

void format_set_bold(lxw_format *format);
void format_set_italic(lxw_format *format);
void format_set_align(lxw_format *format, uint8_t alignment);
void format_set_num_format(lxw_format *format, const char *num_format);
void format_set_font_color(lxw_format *format, lxw_color_t color);
void format_set_text_wrap(lxw_format *format);

/* One call sets the width and format of every column from first_col through last_col. */
lxw_error worksheet_set_column(lxw_worksheet *worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format *format);
lxw_error worksheet_set_row(lxw_worksheet *worksheet, lxw_row_t row, double height, lxw_format *format);
lxw_error worksheet_write_number(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format *format);
lxw_error worksheet_write_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, const char *string,
                                 lxw_format *format);
lxw_error worksheet_write_datetime(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime *datetime,
                                   lxw_format *format);

char *lxw_strerror(lxw_error error_num);

#ifdef __cplusplus
}
#endif

#endif
