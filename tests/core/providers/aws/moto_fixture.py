"""Creates EC2, EBS and CloudWatch resources in a local moto server through boto3.

Usage: moto_fixture.py ENDPOINT. Every client targets ENDPOINT (a 127.0.0.1 address) with
dummy credentials. Prints the ids of what it made as JSON."""
import json
import sys

import boto3

from moto_cloudwatch import put_datapoint

endpoint = sys.argv[1]
assert endpoint.startswith("http://127.0.0.1:"), endpoint
session = boto3.session.Session(
    aws_access_key_id="testing", aws_secret_access_key="testing", region_name="us-east-1"
)
ec2 = session.client("ec2", endpoint_url=endpoint)
cloudwatch = session.client("cloudwatch", endpoint_url=endpoint)
autoscaling = session.client("autoscaling", endpoint_url=endpoint)


def launch(instance_type):
    reply = ec2.run_instances(ImageId="ami-12345678", MinCount=1, MaxCount=1, InstanceType=instance_type)
    return reply["Instances"][0]["InstanceId"]


idle = launch("m5.large")
oversized = launch("c5.large")
nano = launch("t3.nano")
stopped = launch("r5.large")
ec2.stop_instances(InstanceIds=[stopped])

loose_gp2 = ec2.create_volume(Size=100, AvailabilityZone="us-east-1a", VolumeType="gp2")["VolumeId"]
loose_st1 = ec2.create_volume(Size=500, AvailabilityZone="us-east-1a", VolumeType="st1")["VolumeId"]
attached = ec2.create_volume(Size=50, AvailabilityZone="us-east-1a", VolumeType="gp3")["VolumeId"]
ec2.attach_volume(VolumeId=attached, InstanceId=idle, Device="/dev/sdf")
snapshot = ec2.create_snapshot(VolumeId=loose_gp2)["SnapshotId"]



def put(namespace, name, dimension, value, figure):
    put_datapoint(cloudwatch, namespace, name, dimension, value, figure)


put("AWS/EC2", "CPUUtilization", "InstanceId", idle, 1.0)
put("AWS/EC2", "NetworkIn", "InstanceId", idle, 1000.0)
put("AWS/EC2", "CPUUtilization", "InstanceId", oversized, 10.0)
put("AWS/EC2", "NetworkIn", "InstanceId", oversized, 50_000_000.0)
put("AWS/EC2", "CPUUtilization", "InstanceId", nano, 1.0)
put("AWS/EC2", "NetworkIn", "InstanceId", nano, 90_000_000.0)
put("AWS/EBS", "VolumeReadOps", "VolumeId", attached, 5.0)
put("AWS/EBS", "VolumeWriteOps", "VolumeId", attached, 7.0)

# Three images of the account: one that nothing uses, one that a launch template's default version
# names, one that an Auto Scaling launch configuration names.
unused_image = ec2.create_image(InstanceId=idle, Name="unused")["ImageId"]
template_image = ec2.create_image(InstanceId=idle, Name="golden")["ImageId"]
ec2.create_launch_template(LaunchTemplateName="web", LaunchTemplateData={"ImageId": template_image,
                                                                          "InstanceType": "t3.micro"})
configuration_image = ec2.create_image(InstanceId=idle, Name="legacy")["ImageId"]
autoscaling.create_launch_configuration(LaunchConfigurationName="legacy", ImageId=configuration_image,
                                        InstanceType="t3.micro")

json.dump({"idle": idle, "oversized": oversized, "nano": nano, "stopped": stopped,
           "loose_gp2": loose_gp2, "loose_st1": loose_st1, "attached": attached,
           "snapshot": snapshot, "unused_image": unused_image, "template_image": template_image,
           "configuration_image": configuration_image}, sys.stdout)
