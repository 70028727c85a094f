"""A CloudWatch datapoint an hour old, as the moto fixtures give the resources they make."""
import datetime


def put_datapoint(cloudwatch, namespace, name, dimension, value, figure):
    an_hour_ago = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=1)
    cloudwatch.put_metric_data(
        Namespace=namespace,
        MetricData=[{"MetricName": name, "Dimensions": [{"Name": dimension, "Value": value}],
                     "Timestamp": an_hour_ago, "Value": figure}],
    )
