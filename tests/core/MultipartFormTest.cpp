#include "core/net/MultipartForm.h"
#include "core/net/APIClient.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(MultipartForm, writesPartsByteForByteAndClosesOnFinalize)
{
    MultipartForm form("B0");
    form.addFile("image", "sticker.png", "image/png", QByteArray("\x89PNG\0\r\n", 7));
    form.addField("frames", "12");
    const QByteArray expected = QByteArray("--B0\r\n"
                                           "Content-Disposition: form-data; name=\"image\"; "
                                           "filename=\"sticker.png\"\r\n"
                                           "Content-Type: image/png\r\n\r\n") +
                                QByteArray("\x89PNG\0\r\n", 7) +
                                "\r\n--B0\r\n"
                                "Content-Disposition: form-data; name=\"frames\"\r\n\r\n"
                                "12\r\n"
                                "--B0--\r\n";
    EXPECT_EQ(form.finalize(), expected);
    EXPECT_EQ(form.finalize(), expected); // finalize leaves the form unchanged
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=B0");
    EXPECT_EQ(MultipartForm("E").finalize(), "--E--\r\n");
}

TEST(MultipartForm, rateTextWritesWholeRatesWithoutAPoint)
{
    const struct
    {
        double fps;
        const char *text;
    } cases[] = {
        {12.0, "12"},
        {10, "10"},
        {0, "0"},
        {-3, "-3"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {9007199254740993.0, "9007199254740992"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(APIClient::rateText(c.fps), c.text) << c.fps;
    EXPECT_EQ(APIClient::rateText(std::nan("")), "nan");
}
